// The C++ interface (include/quorvex/quorvex.hpp) over the one conversion
// routine: bytes in memory in, memory sinks out.
#include <quorvex/quorvex.hpp>

#include <array>
#include <cstdio>
#include <utility>

#include "build_config.h"
#include "library/convert.h"

namespace quorvex {

namespace {

// More than the header block takes.
constexpr size_t kHeaderRoom = 1024;

// The public face of the format table, entry for entry.
constexpr std::array<FormatInfo, formats.size()> kFormatInfo = [] {
  std::array<FormatInfo, formats.size()> info{};
  for (size_t i = 0; i < formats.size(); ++i) info[i] = {formats[i].extension, formats[i].description};
  return info;
}();

// The warnings as the program writes them, with their parts beside: the
// finished lines are those shown, then a count for each kind with more, in
// the order of shown() and rest().
std::vector<Warning> warnings_of(const Diagnostics& found) {
  std::vector<std::string> lines = found.lines("");
  std::vector<Warning> warnings;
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

}  // namespace

std::string_view version() noexcept { return QUORVEX_VERSION_TEXT; }

std::span<const FormatInfo> format_table() noexcept { return kFormatInfo; }

const FormatInfo* lookup_format(std::string_view extension) noexcept {
  const Format* format = find_format(extension);
  return format ? &kFormatInfo[static_cast<size_t>(format - formats.data())] : nullptr;
}

std::optional<Result> convert(std::string_view input, std::string_view extension, const Options& options) {
  const Format* format = find_format(extension);
  if (!format) return std::nullopt;
  InStream in = open_input(input);
  Sink file = Sink::memory(options.crlf);
  Sink console = Sink::memory(options.crlf);
  // Outputs run up to half as long again as their inputs (times written
  // out, line ends doubled): room for that is taken at once, so that a large
  // output is never copied to grow. Pages not written cost nothing.
  file.reserve(input.size() + input.size() / 2 + kHeaderRoom);
  Diagnostics found;
  Result result;
  result.status = convert_stream(*format, in, file, console, options.console, found);
  result.output = file.take_contents();
  if (options.console) result.console = console.take_contents();
  result.warnings = warnings_of(found);
  return result;
}

}  // namespace quorvex
