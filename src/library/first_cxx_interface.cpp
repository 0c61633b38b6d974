// The C++ interface of libquorvex.so.1's first release, kept so that the
// programs built against it keep loading and converting: that header
// declared these four functions as exported ones, so such a program needs
// them under these very names, with these very types. No new program can
// see them: the public header no longer declares them, and its inline
// layer lives in quorvex::v2, whose names never meet these. Frozen: never
// extend them or change a struct below; what is new goes into the C
// interface. The shared library alone carries them (only a program that
// loads libquorvex.so.1 can need them), and libquorvex.map lists each.
//
// The declarations are a private copy of that header's, so this file does
// not include <quorvex/quorvex.hpp>.
#include <quorvex/quorvex.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build_config.h"
#include "library/formats.h"

#define QUORVEX_FIRST_API __attribute__((visibility("default")))

namespace quorvex {

struct FormatInfo {
  std::string_view extension;
  std::string_view description;
};

struct Options {
  bool crlf = false;
  bool console = false;
};

struct Warning {
  int64_t line = 0;
  size_t more = 0;
  std::string what;
  std::string text;
};

struct Result {
  std::string output;
  int status = 0;
  std::vector<Warning> warnings;
  std::string console;
};

QUORVEX_FIRST_API std::string_view version() noexcept;
QUORVEX_FIRST_API std::span<const FormatInfo> format_table() noexcept;
QUORVEX_FIRST_API const FormatInfo* lookup_format(std::string_view extension) noexcept;
QUORVEX_FIRST_API std::optional<Result> convert(std::string_view input, std::string_view extension,
                                                const Options& options);

namespace {

constexpr std::array<FormatInfo, formats.size()> kFormatInfo = [] {
  std::array<FormatInfo, formats.size()> info{};
  for (size_t i = 0; i < formats.size(); ++i) info[i] = {formats[i].extension, formats[i].description};
  return info;
}();

struct ResultFree {
  void operator()(qz_result* r) const noexcept { qz_result_free(r); }
};

}  // namespace

std::string_view version() noexcept { return QUORVEX_VERSION_TEXT; }

std::span<const FormatInfo> format_table() noexcept { return kFormatInfo; }

// The first release's lookup, the internal one: the extension without its
// dot (".ssa" names no format here, as it did then).
const FormatInfo* lookup_format(std::string_view extension) noexcept {
  const Format* format = find_format(extension);
  return format ? &kFormatInfo[static_cast<size_t>(format - formats.data())] : nullptr;
}

std::optional<Result> convert(std::string_view input, std::string_view extension, const Options& options) {
  const Format* format = find_format(extension);
  if (!format) return std::nullopt;
  const unsigned flags = (options.crlf ? QZ_CRLF : 0u) | (options.console ? QZ_CONSOLE : 0u);
  qz_result* raw = nullptr;
  // The table's extension is a string literal, so it ends in its NUL.
  const int code = qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                              format->extension.data(), flags, &raw);
  if (code != QZ_OK) throw std::bad_alloc();  // the arguments are well formed: memory ran out
  const std::unique_ptr<qz_result, ResultFree> converted(raw);
  Result result;
  size_t size = 0;
  const unsigned char* output = qz_result_output(raw, &size);
  result.output.assign(reinterpret_cast<const char*>(output), size);
  result.status = qz_result_status(raw);
  if (options.console) {
    const char* console = qz_result_console(raw, &size);
    result.console.assign(console, size);
  }
  const size_t count = qz_result_diagnostic_count(raw);
  result.warnings.reserve(count);
  for (size_t i = 0; i < count; ++i)
    result.warnings.push_back({static_cast<int64_t>(qz_result_diagnostic_line(raw, i)),
                               qz_result_diagnostic_more(raw, i), qz_result_diagnostic_what(raw, i),
                               qz_result_diagnostic(raw, i)});
  return result;
}

}  // namespace quorvex
