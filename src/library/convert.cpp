#include "library/convert.h"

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

}  // namespace

ReaderStatus convert_stream(const Format& format, InStream& in, Sink& file, Sink& console, bool echo,
                            Diagnostics& found) {
  note_encoding(in, found);
  return run_reader(format.reader, in, file, console, echo, found, true);
}

ReaderStatus read_stream(Reader reader, InStream& in, Sink& file, Sink& console, bool echo, Diagnostics& found) {
  return run_reader(reader, in, file, console, echo, found, false);
}

}  // namespace quorvex
