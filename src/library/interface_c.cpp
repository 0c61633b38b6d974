// The C interface (include/quorvex/quorvex.h) over the one conversion
// routine: bytes in memory in, memory sinks out. It is the library's only
// face: the C++ header is an inline layer over it, so that what crosses the
// shared library's border is plain C, and no exception crosses it: the
// conversion gives its memory faults in its outcome (convert_memory), and
// the result is moved to the heap by a new that does not throw either.
#include <quorvex/quorvex.h>

#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "library/convert.h"
#include "util/build_config.h"

static_assert(std::string_view(QZ_VERSION_TEXT) == QUORVEX_VERSION_TEXT, "the build read the version header as it is");

struct qz_result {
  quorvex::MemoryConversion converted;
};
static_assert(std::is_nothrow_move_constructible_v<quorvex::MemoryConversion>);

namespace {

using quorvex::Format;
using quorvex::MemoryWarning;

constexpr unsigned kKnownFlags = QZ_CRLF | QZ_CONSOLE;

// A file name's extension as path libraries give it (".ssa") or as the
// program compares it ("ssa"): one leading dot is dropped.
const Format* format_of(const char* extension) {
  std::string_view name(extension);
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return quorvex::find_format(name);
}

const MemoryWarning* warning_at(const qz_result* result, size_t index) {
  return result && index < result->converted.warnings.size() ? &result->converted.warnings[index] : nullptr;
}

}  // namespace

extern "C" {

size_t qz_format_count(void) { return quorvex::formats.size(); }

// The table's texts are string literals, so each is followed by its NUL.
const char* qz_format_extension(size_t index) {
  return index < quorvex::formats.size() ? quorvex::formats[index].extension.data() : nullptr;
}

const char* qz_format_description(size_t index) {
  return index < quorvex::formats.size() ? quorvex::formats[index].description.data() : nullptr;
}

int qz_format_find(const char* extension) {
  if (!extension) return QZ_ERR_ARGUMENT;
  const Format* format = format_of(extension);
  return format ? static_cast<int>(format - quorvex::formats.data()) : QZ_ERR_EXTENSION;
}

int qz_convert(const unsigned char* input, size_t size, const char* extension, unsigned flags,
               qz_result** result) {
  if (!result) return QZ_ERR_ARGUMENT;
  *result = nullptr;
  if ((!input && size != 0) || !extension || (flags & ~kKnownFlags) != 0) return QZ_ERR_ARGUMENT;
  const Format* format = format_of(extension);
  if (!format) return QZ_ERR_EXTENSION;
  const std::string_view bytes =
      size != 0 ? std::string_view(reinterpret_cast<const char*>(input), size) : std::string_view();
  quorvex::MemoryConversion converted =
      quorvex::convert_memory(*format, bytes, (flags & QZ_CRLF) != 0, (flags & QZ_CONSOLE) != 0);
  if (converted.outcome.out_of_memory) return QZ_ERR_MEMORY;
  *result = new (std::nothrow) qz_result{std::move(converted)};
  return *result ? QZ_OK : QZ_ERR_MEMORY;
}

const unsigned char* qz_result_output(const qz_result* result, size_t* size) {
  if (!result || !size) {
    if (size) *size = 0;
    return nullptr;
  }
  *size = result->converted.output.size();
  return reinterpret_cast<const unsigned char*>(result->converted.output.c_str());
}

const char* qz_result_console(const qz_result* result, size_t* size) {
  if (!result || !size) {
    if (size) *size = 0;
    return nullptr;
  }
  *size = result->converted.console.size();
  return result->converted.console.c_str();
}

int qz_result_status(const qz_result* result) { return result ? result->converted.outcome.status : QZ_ERR_ARGUMENT; }

size_t qz_result_diagnostic_count(const qz_result* result) {
  return result ? result->converted.warnings.size() : 0;
}

const char* qz_result_diagnostic(const qz_result* result, size_t index) {
  const MemoryWarning* w = warning_at(result, index);
  return w ? w->text.c_str() : nullptr;
}

long long qz_result_diagnostic_line(const qz_result* result, size_t index) {
  const MemoryWarning* w = warning_at(result, index);
  return w ? w->line : -1;
}

const char* qz_result_diagnostic_what(const qz_result* result, size_t index) {
  const MemoryWarning* w = warning_at(result, index);
  return w ? w->what.c_str() : nullptr;
}

size_t qz_result_diagnostic_more(const qz_result* result, size_t index) {
  const MemoryWarning* w = warning_at(result, index);
  return w ? w->more : 0;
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
