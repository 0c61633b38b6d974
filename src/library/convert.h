// One conversion: the header, then the format's reader over the input, into
// an output file sink and a console sink. The program calls it with a file
// and its pending output file, the library's convert with bytes in memory
// and memory sinks: both convert one way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/formats.h"
#include "output/sink.h"
#include "util/diagnostics.h"
#include "util/instream.h"

namespace quorvex {

// Converts `in` as `format`. Warnings about the input go to `found`, a
// guessed encoding first; with `echo`, what the -v switch shows goes to
// `console` as well. Returns the reader's status. A read fault shows in
// in.error() afterwards, a write fault in the sinks. Throws std::bad_alloc
// or std::length_error when memory runs out (see convert_input).
ReaderStatus convert_stream(const Format& format, InStream& in, Sink& file, Sink& console, bool echo,
                            Diagnostics& found);

// What one conversion came to, beside its output. An output that lacks
// part of its input (memory ran out, or the input could not be read to its
// end) is not to be given as the input's conversion.
struct Conversion {
  ReaderStatus status = 0;     // the reader's, when it returned
  bool out_of_memory = false;  // std::bad_alloc or std::length_error ended it
  bool read_fault = false;     // the input could not be read to its end
  int read_errno = 0;          // why, when the system said; else 0
  Diagnostics warnings;        // about the input, as far as it was read
  bool complete() const { return !out_of_memory && !read_fault; }
};

// convert_stream with its outcome: the one place where a conversion's
// memory faults are caught, for the program and the library alike. What
// the conversion took is given back as it unwinds, so an input too large
// for the memory at hand fails alone and the next one goes on.
Conversion convert_input(const Format& format, InStream& in, Sink& file, Sink& console, bool echo);

// A warning as the library's interfaces give it: the finished line as the
// program writes it, without a file name and a line end, and its parts.
struct MemoryWarning {
  int64_t line = 0;  // from 1; 0 about the whole file, and for a count
  size_t more = 0;   // for a count of the further lines of a kind: how many; else 0
  std::string what;  // the text, which names the kind
  std::string text;  // "12: warning: WHAT", "warning: WHAT", "warning: 41 more lines: WHAT"
};

// What a conversion of bytes held in memory gives the library's interfaces.
// When memory ran out, the rest is to be thrown away; a read over memory
// does not fail.
struct MemoryConversion {
  Conversion outcome;
  std::string output;                   // the .qz file
  std::string console;                  // with echo, what the -v switch shows; else empty
  std::vector<MemoryWarning> warnings;  // outcome.warnings in the order the program writes them
};

// Converts `input` as `format` into memory, its lines ended with CR LF when
// `crlf`. Running out of memory anywhere in it, the output's room and the
// warnings' texts included, sets outcome.out_of_memory in place of a throw.
MemoryConversion convert_memory(const Format& format, std::string_view input, bool crlf, bool echo);

// The same without the header and the encoding's note: the reader alone,
// with the parts of a conversion made as convert_stream makes them. For
// the tests and fuzz targets of the readers.
ReaderStatus read_stream(Reader reader, InStream& in, Sink& file, Sink& console, bool echo, Diagnostics& found);

}  // namespace quorvex
