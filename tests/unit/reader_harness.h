// Runs a reader over bytes in memory, or over an open stream, and returns
// what it wrote.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver/formats.h"
#include "library/convert.h"
#include "util/diagnostics.h"
#include "util/host.h"
#include "util/instream.h"
#include "output/sink.h"

namespace quorvex::testing {

struct ReaderRun {
  std::string file;     // the output file's bytes (no header: the driver writes that)
  std::string console;  // what reached the console
  int16_t status = 0;
  std::vector<std::string> warnings;  // "LINE: warning: text\n" each
};

// Runs a reader over an open stream (a file, say).
// The reader of a format number: TurboTitle tests name 0 or 1.
inline Reader reader_of(int16_t format) { return formats[static_cast<size_t>(format)].reader; }

inline ReaderRun run_reader_on(Reader reader, InStream& in, bool echo = false) {
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  Diagnostics found;
  ReaderRun r;
  r.status = read_stream(reader, in, file, console, echo, found);
  r.file = file.take_contents();
  r.console = console.take_contents();
  r.warnings = found.lines("");
  return r;
}

inline ReaderRun run_reader(Reader reader, std::string_view input, bool echo = false) {
  InStream in = InStream::from_memory(input);
  return run_reader_on(reader, in, echo);
}

// `text` as a file of this host holds it: "\n" is "\r\n" on a CR LF host.
inline std::string host_text(std::string_view text) {
  std::string r;
  for (char c : text) {
    if (c == '\n' && host::kCrLfText) r += '\r';
    r += c;
  }
  return r;
}

// Runs a reader over bytes in memory into a real output file (a file sink
// builds lines in its block, a memory sink does not) without echo, and
// returns the file's bytes. `name` keeps the files of two tests apart.
inline std::string run_reader_to_file(Reader reader, std::string_view input, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name + "_" + std::to_string(getpid()) + ".qz";
  {
    Sink file = Sink::create_file(path);
    Sink console = Sink::memory();
    if (!file.is_open()) return "(no output file)";
    InStream in = InStream::from_memory(input);
    Diagnostics found;
    read_stream(reader, in, file, console, false, found);
    if (!file.close()) return "(output file failed)";
  }
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::remove(path.c_str());
  return got;
}

}  // namespace quorvex::testing
