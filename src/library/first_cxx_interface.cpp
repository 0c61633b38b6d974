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
// not include <quorvex/quorvex.hpp>. They stand over the internal
// conversion, as they did then, so that they keep that release's speed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/convert.h"
#include "util/build_config.h"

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

}  // namespace

std::string_view version() noexcept { return QUORVEX_VERSION_TEXT; }

std::span<const FormatInfo> format_table() noexcept { return kFormatInfo; }

// The first release's lookup, the internal one: the extension without its
// dot (".ssa" names no format here, as it did then).
const FormatInfo* lookup_format(std::string_view extension) noexcept {
  const Format* format = find_format(extension);
  return format ? &kFormatInfo[static_cast<size_t>(format - formats.data())] : nullptr;
}

// The library's strings are taken over, as the first release took them:
// the output is never copied.
std::optional<Result> convert(std::string_view input, std::string_view extension, const Options& options) {
  const Format* format = find_format(extension);
  if (!format) return std::nullopt;
  MemoryConversion converted = convert_memory(*format, input, options.crlf, options.console);
  // That release's header promised std::bad_alloc when memory runs out.
  if (converted.outcome.out_of_memory) throw std::bad_alloc();
  Result result;
  result.output = std::move(converted.output);
  result.status = converted.outcome.status;
  result.console = std::move(converted.console);
  result.warnings.reserve(converted.warnings.size());
  for (MemoryWarning& w : converted.warnings)
    result.warnings.push_back({w.line, w.more, std::move(w.what), std::move(w.text)});
  return result;
}

}  // namespace quorvex
