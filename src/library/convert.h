// One conversion: the header, then the format's reader over the input, into
// an output file sink and a console sink. The program calls it with a file
// and its pending output file, the library's convert with bytes in memory
// and memory sinks: both convert one way.
#pragma once

#include "library/formats.h"
#include "output/sink.h"
#include "util/diagnostics.h"
#include "util/instream.h"

namespace quorvex {

// Converts `in` as `format`. Warnings about the input go to `found`, a
// guessed encoding first; with `echo`, what the -v switch shows goes to
// `console` as well. Returns the reader's status. A read fault shows in
// in.error() afterwards, a write fault in the sinks.
ReaderStatus convert_stream(const Format& format, InStream& in, Sink& file, Sink& console, bool echo,
                            Diagnostics& found);

// The same without the header and the encoding's note: the reader alone,
// with the parts of a conversion made as convert_stream makes them. For
// the tests and fuzz targets of the readers.
ReaderStatus read_stream(Reader reader, InStream& in, Sink& file, Sink& console, bool echo, Diagnostics& found);

}  // namespace quorvex
