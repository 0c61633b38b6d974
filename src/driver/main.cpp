// quorvex [-v[erbose]] file1.ext [file2.ext] ...
//
// Converts each named script into a Quenza script beside it (same name up to
// the last ".", extension ".qz"), reporting every file on standard output.
// Exit status 1 when any file failed, else 0.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/args.h"
#include "driver/formats.h"
#include "driver/outfile.h"
#include "output/output.h"
#include "output/sink.h"
#include "util/instream.h"
#include "util/text.h"

using namespace quorvex;

namespace {

// Converts one file argument; returns false when the file counts as failed.
bool convert(const std::string& arg, Sink& outcon, bool echo) {
  // The extension is the text after the last "." that is not the first byte.
  std::string outfname = arg;
  const Format* format = nullptr;
  if (const size_t dot = outfname.rfind('.'); dot != std::string::npos && dot > 0) {
    format = find_format(std::string_view(outfname).substr(dot + 1));
    outfname.resize(dot);
  }
  outfname += ".qz";

  if (!format) outcon.write("\nIllegal extension in filename ");
  else {
    outcon.write("\nConverting ");
    outcon.write(format->description);
    outcon.write(" script ");
  }
  outcon.write(arg);
  outcon.write("\n");
  outcon.flush();
  if (!format) return false;

  InStream in = InStream::open_file(arg);
  if (!in.is_open()) {
    outcon.write("Input file not found.\n");
    outcon.flush();
    return false;
  }
  PendingOutput file(outfname);
  if (!file.open()) {
    outcon.write("Could not create output file.");
    outcon.flush();
    return false;
  }

  Output out(file.sink(), outcon, echo);
  write_header(out);
  const int16_t status = format->reader(in, out);
  // A read or write fault is a failure like a bad status, and the output,
  // lacking what the input held, does not replace an earlier file.
  const bool read_fault = in.error();
  in.close();
  bool written = false;
  if (read_fault) file.discard();
  else written = file.commit();
  if (status != 0 || !written) outcon.write("Error in file!\n");
  outcon.flush();
  return status <= 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  Sink outcon = Sink::borrow(stdout);
  // Wildcards and response files expand before the switch rule applies.
  const std::vector<std::string> args = expand_args({argv + (argc > 0 ? 1 : 0), argv + argc});

  bool echo = false;
  size_t first = 0;
  if (!args.empty() && args[0].size() >= 2 && args[0][0] == '-' && to_lower(args[0][1]) == 'v') {
    echo = true;
    first = 1;
  }
  if (first >= args.size()) {
    outcon.write(usage_text());
    outcon.flush();
    return 0;
  }

  int failed = 0;
  for (size_t i = first; i < args.size(); ++i)
    if (!convert(args[i], outcon, echo)) ++failed;

  if (failed != 0) outcon.write("\nSome file(s) may have failed to convert properly.\n");
  outcon.flush();
  return failed != 0 ? 1 : 0;
}
