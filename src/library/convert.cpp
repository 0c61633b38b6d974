/*
 * Runs one conversion in a fixed order: encoding note, header, then the format's reader, whose
 * status goes back unchanged.
 */
#include "library/convert.h"

#include "output/output.h"

namespace quorvex {

namespace {

// The input's encoding, when it had to be guessed.
void note_encoding(const InStream& in, Diagnostics& found) {
  if (!in.encoding_guessed()) return;
  found.warn(0, in.encoding() == InStream::Encoding::kUtf16Be ? "no byte order mark: read as UTF-16 big-endian"
                                                              : "no byte order mark: read as UTF-16 little-endian");
}

}  // namespace

ReaderStatus convert_stream(const Format& format, InStream& in, Sink& file, Sink& console, bool echo,
                            Diagnostics& found) {
  note_encoding(in, found);
  in.report_to(&found);
  Output out(file, console, echo);
  out.convert_from(in);
  write_header(out);
  const ReaderStatus status = format.reader(in, out);
  // The stream belongs to the caller and may outlive found, so it must not keep this pointer once
  // the reader has returned.
  in.report_to(nullptr);
  return status;
}

}  // namespace quorvex
