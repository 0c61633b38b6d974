// Runs a reader over bytes in memory, or over an open stream, and returns
// what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/sink.h"

namespace quorvex::testing {

struct ReaderRun {
  std::string file;     // the output file's bytes (no header: the driver writes that)
  std::string console;  // what reached the console
  int16_t status = 0;
};

// Runs a reader over an open stream (a file, say).
inline ReaderRun run_reader_on(Reader reader, InStream& in, bool echo = false, int16_t format = 0) {
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  Output out(file, console, echo);
  fmt = format;
  ReaderRun r;
  r.status = reader(in, out);
  r.file = file.contents();
  r.console = console.contents();
  return r;
}

inline ReaderRun run_reader(Reader reader, std::string_view input, bool echo = false, int16_t format = 0) {
  InStream in = InStream::from_memory(input);
  return run_reader_on(reader, in, echo, format);
}

}  // namespace quorvex::testing
