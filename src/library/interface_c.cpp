// The C interface (include/quorvex/quorvex.h) over the one conversion
// routine: bytes in memory in, memory sinks out. It is the library's only
// face: the C++ header is an inline layer over it, so that what crosses the
// shared library's border is plain C, and no exception crosses it.
#include <quorvex/quorvex.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_config.h"
#include "library/convert.h"

static_assert(std::string_view(QZ_VERSION_TEXT) == QUORVEX_VERSION_TEXT, "the build read the version header as it is");

struct qz_result {
  struct Warning {
    long long line = 0;
    size_t more = 0;
    std::string what;
    std::string text;  // the finished line, without a line end
  };
  std::string output;
  std::string console;
  int status = 0;
  std::vector<Warning> warnings;
};

namespace {

using quorvex::Diagnostic;
using quorvex::Diagnostics;
using quorvex::Format;
using quorvex::InStream;
using quorvex::Sink;

// More than the header block takes.
constexpr size_t kHeaderRoom = 1024;

constexpr unsigned kKnownFlags = QZ_CRLF | QZ_CONSOLE;

// A file name's extension as path libraries give it (".ssa") or as the
// program compares it ("ssa"): one leading dot is dropped.
const Format* format_of(const char* extension) {
  std::string_view name(extension);
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return quorvex::find_format(name);
}

// The warnings as the program writes them, with their parts beside: the
// finished lines are those shown, then a count for each kind with more, in
// the order of shown() and rest().
std::vector<qz_result::Warning> warnings_of(const Diagnostics& found) {
  std::vector<std::string> lines = found.lines("");
  std::vector<qz_result::Warning> warnings;
  warnings.reserve(lines.size());
  for (const Diagnostic& d : found.shown()) warnings.push_back({d.line, 0, d.text, {}});
  for (const Diagnostics::Rest& r : found.rest()) warnings.push_back({0, r.count, r.text, {}});
  warnings.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i].back() == '\n') lines[i].pop_back();
    warnings[i].text = std::move(lines[i]);
  }
  return warnings;
}

// The input, read as a file is read: a block at a time, so that a large
// script is not copied whole first. Where the C library cannot open a
// stream over memory, and for no bytes at all, a copy is read.
InStream open_input(std::string_view input) {
#ifndef _WIN32
  if (!input.empty())
    if (std::FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "rb"))
      return InStream::adopt(stream);
#endif
  return InStream::from_memory(input);
}

void convert_into(qz_result& result, const Format& format, std::string_view input, unsigned flags) {
  const bool crlf = (flags & QZ_CRLF) != 0;
  const bool echo = (flags & QZ_CONSOLE) != 0;
  InStream in = open_input(input);
  Sink file = Sink::memory(crlf);
  Sink console = Sink::memory(crlf);
  // Outputs run up to half as long again as their inputs (times written
  // out, line ends doubled): room for that is taken at once, so that a large
  // output is never copied to grow. Pages not written cost nothing.
  file.reserve(input.size() + input.size() / 2 + kHeaderRoom);
  Diagnostics found;
  result.status = quorvex::convert_stream(format, in, file, console, echo, found);
  result.output = file.take_contents();
  if (echo) result.console = console.take_contents();
  result.warnings = warnings_of(found);
}

const qz_result::Warning* warning_at(const qz_result* result, size_t index) {
  return result && index < result->warnings.size() ? &result->warnings[index] : nullptr;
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
  qz_result* r = nullptr;
  try {
    r = new qz_result;
    const std::string_view bytes =
        size != 0 ? std::string_view(reinterpret_cast<const char*>(input), size) : std::string_view();
    convert_into(*r, *format, bytes, flags);
  } catch (const std::bad_alloc&) {
    delete r;
    return QZ_ERR_MEMORY;
  } catch (const std::length_error&) {
    delete r;
    return QZ_ERR_MEMORY;
  }
  *result = r;
  return QZ_OK;
}

const unsigned char* qz_result_output(const qz_result* result, size_t* size) {
  if (!result || !size) {
    if (size) *size = 0;
    return nullptr;
  }
  *size = result->output.size();
  return reinterpret_cast<const unsigned char*>(result->output.c_str());
}

const char* qz_result_console(const qz_result* result, size_t* size) {
  if (!result || !size) {
    if (size) *size = 0;
    return nullptr;
  }
  *size = result->console.size();
  return result->console.c_str();
}

int qz_result_status(const qz_result* result) { return result ? result->status : QZ_ERR_ARGUMENT; }

size_t qz_result_diagnostic_count(const qz_result* result) { return result ? result->warnings.size() : 0; }

const char* qz_result_diagnostic(const qz_result* result, size_t index) {
  const qz_result::Warning* w = warning_at(result, index);
  return w ? w->text.c_str() : nullptr;
}

long long qz_result_diagnostic_line(const qz_result* result, size_t index) {
  const qz_result::Warning* w = warning_at(result, index);
  return w ? w->line : -1;
}

const char* qz_result_diagnostic_what(const qz_result* result, size_t index) {
  const qz_result::Warning* w = warning_at(result, index);
  return w ? w->what.c_str() : nullptr;
}

size_t qz_result_diagnostic_more(const qz_result* result, size_t index) {
  const qz_result::Warning* w = warning_at(result, index);
  return w ? w->more : 0;
}

void qz_result_free(qz_result* result) { delete result; }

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
