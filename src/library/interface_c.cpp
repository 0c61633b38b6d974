// The C interface (include/quorvex/quorvex.h) over the C++ one: a result is
// the C++ result with its warning lines, and no exception crosses into C.
#include <quorvex/quorvex.h>

#include <new>
#include <optional>
#include <quorvex/quorvex.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_config.h"

// Owns the bytes and lines that the accessors point into, so those pointers last only until
// qz_result_free.
struct qz_result {
  std::string output;
  int status = 0;
  std::vector<std::string> diagnostics;
};

extern "C" {

int qz_convert(const unsigned char* input, size_t size, const char* extension, unsigned flags,
               qz_result** result) {
  if (!result) return QZ_ERR_ARGUMENT;
  *result = nullptr;
  // The result is already null here, so a refused call leaves nothing to free. A null input passes
  // only with size 0, as an empty script.
  if ((!input && size != 0) || !extension || (flags & ~QZ_CRLF) != 0) return QZ_ERR_ARGUMENT;
  try {
    quorvex::Options options;
    options.crlf = (flags & QZ_CRLF) != 0;
    const std::string_view bytes = size != 0 ? std::string_view(reinterpret_cast<const char*>(input), size)
                                             : std::string_view();
    std::optional<quorvex::Result> converted = quorvex::convert(bytes, extension, options);
    if (!converted) return QZ_ERR_EXTENSION;
    qz_result* r = new qz_result;
    r->output = std::move(converted->output);
    r->status = converted->status;
    // Nothing else owns r yet: if copying the lines throws, it is freed here before the outer
    // handlers choose the error code.
    try {
      r->diagnostics.reserve(converted->warnings.size());
      for (quorvex::Warning& w : converted->warnings) r->diagnostics.push_back(std::move(w.text));
    } catch (...) {
      delete r;
      throw;
    }
    *result = r;
    // Says only that the conversion ran; the reader's own verdict is in qz_result_status.
    return QZ_OK;
  } catch (const std::bad_alloc&) {
    return QZ_ERR_MEMORY;
  } catch (const std::length_error&) {
    // A string or vector asked to exceed its maximum size counts as out of memory too.
    return QZ_ERR_MEMORY;
  }
}

const unsigned char* qz_result_output(const qz_result* result, size_t* size) {
  if (!result || !size) {
    if (size) *size = 0;
    return nullptr;
  }
  *size = result->output.size();
  // Empty output gives a non-null pointer with size 0, which tells it from the null of a bad
  // argument.
  return reinterpret_cast<const unsigned char*>(result->output.c_str());
}

int qz_result_status(const qz_result* result) { return result ? result->status : QZ_ERR_ARGUMENT; }

size_t qz_result_diagnostic_count(const qz_result* result) { return result ? result->diagnostics.size() : 0; }

const char* qz_result_diagnostic(const qz_result* result, size_t index) {
  // With 3 lines, indexes 0 to 2 are valid and 3 gives null.
  if (!result || index >= result->diagnostics.size()) return nullptr;
  return result->diagnostics[index].c_str();
}

// Null is accepted, since deleting it does nothing.
void qz_result_free(qz_result* result) { delete result; }

// The texts are string literals, so the caller must not free them.
const char* qz_strerror(int code) {
  switch (code) {
    case QZ_OK:
      return "no error";
    case QZ_ERR_ARGUMENT:
      return "bad argument: a null pointer or an unknown flag";
    case QZ_ERR_EXTENSION:
      return "unknown extension: no format has it";
    case QZ_ERR_MEMORY:
      return "out of memory";
    default:
      return "unknown error code";
  }
}

const char* qz_version(void) { return QUORVEX_VERSION_TEXT; }

}  // extern "C"
