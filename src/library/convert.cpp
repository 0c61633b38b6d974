#include "library/convert.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

#include "output/output.h"
#include "util/lines.h"
#include "util/report.h"

namespace quorvex {

namespace {

// The input's encoding, when it had to be guessed.
void note_encoding(const InStream& in, Diagnostics& found) {
  if (!in.encoding_guessed()) return;
  found.warn(0, in.encoding() == InStream::Encoding::kUtf16Be ? "no byte order mark: read as UTF-16 big-endian"
                                                              : "no byte order mark: read as UTF-16 little-endian");
}

// More than the header block takes.
constexpr size_t kHeaderRoom = 1024;

// The warnings as the program writes them, with their parts beside: the
// finished lines are those shown, then a count for each kind with more, in
// the order of shown() and rest().
std::vector<MemoryWarning> warnings_of(const Diagnostics& found) {
  std::vector<std::string> lines = found.lines("");
  std::vector<MemoryWarning> warnings;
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

// The parts of one conversion: the input's lines, the report that names
// them, and the output whose line builders warn into the same report.
ReaderStatus run_reader(Reader reader, InStream& in, Sink& file, Sink& console, bool echo, Diagnostics& found,
                        bool header) {
  Report report(found);
  Lines lines(in, report);
  Output out(file, console, echo, &report);
  if (header) write_header(out);
  return reader(lines, out, report);
}

// Runs `step`, part of a conversion, and tells `outcome` when memory ran
// out in it: the one place where a conversion's memory faults are caught.
// A string or list grown past what it can hold (std::length_error) is the
// same fault as an allocation that fails.
template <class Step>
void guarded(Conversion& outcome, Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    outcome.out_of_memory = true;
  } catch (const std::length_error&) {
    outcome.out_of_memory = true;
  }
}

}  // namespace

ReaderStatus convert_stream(const Format& format, InStream& in, Sink& file, Sink& console, bool echo,
                            Diagnostics& found) {
  note_encoding(in, found);
  return run_reader(format.reader, in, file, console, echo, found, true);
}

ReaderStatus read_stream(Reader reader, InStream& in, Sink& file, Sink& console, bool echo, Diagnostics& found) {
  return run_reader(reader, in, file, console, echo, found, false);
}

Conversion convert_input(const Format& format, InStream& in, Sink& file, Sink& console, bool echo) {
  Conversion outcome;
  guarded(outcome, [&] { outcome.status = convert_stream(format, in, file, console, echo, outcome.warnings); });
  outcome.read_fault = in.error();
  outcome.read_errno = in.error_number();
  return outcome;
}

MemoryConversion convert_memory(const Format& format, std::string_view input, bool crlf, bool echo) {
  MemoryConversion result;
  guarded(result.outcome, [&] {
    InStream in = open_input(input);
    Sink file = Sink::memory(crlf);
    Sink console = Sink::memory(crlf);
    // Outputs run up to half as long again as their inputs (times written
    // out, line ends doubled): room for that is taken at once, so that a
    // large output is never copied to grow. Pages not written cost nothing.
    file.reserve(input.size() + input.size() / 2 + kHeaderRoom);
    result.outcome.status = convert_stream(format, in, file, console, echo, result.outcome.warnings);
    result.output = file.take_contents();
    if (echo) result.console = console.take_contents();
    result.warnings = warnings_of(result.outcome.warnings);
  });
  return result;
}

}  // namespace quorvex
