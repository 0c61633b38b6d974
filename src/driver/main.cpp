// quorvex [-v[erbose]] file1.ext [file2.ext] ...
//
// Converts each named script into a Quenza script beside it (same name up to
// the last ".", extension ".qz"), reporting every file on standard output.
// Standard error tells why a file failed ("quorvex: NAME: reason"), which
// lines were not converted as they stand ("NAME:LINE: warning: text"), and,
// when anything failed or warned, a summary after the last file.
// Exit status 1 when any file failed or the console could not be written,
// else 0.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "build_config.h"
#include "driver/args.h"
#include "driver/formats.h"
#include "driver/outfile.h"
#include "library/convert.h"
#include "output/sink.h"
#include "util/diagnostics.h"
#include "util/filename.h"
#include "util/instream.h"
#include "util/text.h"

using namespace quorvex;

namespace {

// The two consoles: the report of the conversions, and what went wrong.
struct Consoles {
  Sink out = Sink::borrow(stdout);
  Sink err = Sink::borrow(stderr);

  // "quorvex: NAME: reason" on standard error.
  void fault(std::string_view name, std::string_view reason) {
    err.write("quorvex: ");
    err.write(name);
    err.write(": ");
    err.write(reason);
    err.write("\n");
    err.flush();
  }
};

std::string system_reason(int errnum) { return std::strerror(errnum != 0 ? errnum : EIO); }

// Why an input could not be opened. A name with a wildcard in it is a
// pattern that matched nothing (systems differ in what they make of such a
// name).
std::string open_reason(const std::string& arg, int errnum) {
  if (arg.find_first_of("*?") != std::string::npos) return "no file matches this pattern";
  return system_reason(errnum);
}

std::string unknown_extension_reason() {
  std::string reason = "unknown extension; known:";
  for (const Format& f : formats) {
    reason += " .";
    reason += f.extension;
  }
  return reason;
}

// True when writing `output` would write over `input` itself, whatever
// links lead from one name to the other.
bool is_same_file(const std::string& input, const std::string& output) {
  std::error_code ec;
  return std::filesystem::equivalent(path_of(input), path_of(output), ec) && !ec;
}

enum class Outcome { kConverted, kFailed };

struct Tally {
  int files = 0;
  int converted = 0;
  int failed = 0;
  int warned = 0;
};

// Converts one file argument.
Outcome convert_file(const std::string& arg, Consoles& con, bool echo, bool& warned) {
  Sink& outcon = con.out;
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
  if (!format) {
    con.fault(arg, unknown_extension_reason());
    return Outcome::kFailed;
  }

  InStream in = InStream::open_file(arg);
  if (!in.is_open()) {
    outcon.write("Input file not found.\n");
    outcon.flush();
    con.fault(arg, open_reason(arg, in.error_number()));
    return Outcome::kFailed;
  }
  if (is_same_file(arg, outfname)) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, "the output would replace its input");
    return Outcome::kFailed;
  }
  PendingOutput file(outfname);
  if (!file.open()) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, system_reason(file.error_number()));
    return Outcome::kFailed;
  }

  Diagnostics found;
  // An input too large for the memory at hand fails on its own: what it
  // took is given back as the conversion unwinds, and the next file goes on.
  ReaderStatus status = 0;
  bool out_of_memory = false;
  try {
    status = convert_stream(*format, in, file.sink(), outcon, echo, found);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  } catch (const std::length_error&) {
    out_of_memory = true;
  }
  // A read or write fault is a failure like a bad status, and the output,
  // lacking what the input held, does not replace an earlier file.
  const bool read_fault = in.error();
  const int read_errno = in.error_number();
  in.close();
  bool written = false;
  if (read_fault || out_of_memory) file.discard();
  else written = file.commit();
  if (status != 0 || !written) outcon.write("Error in file!\n");
  outcon.flush();

  for (const std::string& line : found.lines(arg + ":")) con.err.write(line);
  con.err.flush();
  warned = !found.empty();
  if (out_of_memory) con.fault(arg, "not enough memory to convert it");
  else if (read_fault) con.fault(arg, system_reason(read_errno));
  else if (!written) con.fault(outfname, system_reason(file.error_number()));
  else if (status != 0) con.fault(arg, "not every line converted (see the warnings)");
  return status <= 0 && written ? Outcome::kConverted : Outcome::kFailed;
}

std::string count_of(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A console that goes away is a write fault to report, not the end of the
  // conversions under way.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Consoles con;
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      con.out.write(usage_text());
      con.out.flush();
      return con.out.failed() ? 1 : 0;
    }
    if (only == "--version") {
      con.out.write("quorvex " QUORVEX_VERSION_TEXT "\n");
      con.out.flush();
      return con.out.failed() ? 1 : 0;
    }
  }

  // Wildcards and response files expand before the switch rule applies.
  const std::vector<std::string> args = expand_args({argv + (argc > 0 ? 1 : 0), argv + argc});

  bool echo = false;
  size_t first = 0;
  if (!args.empty() && args[0].size() >= 2 && args[0][0] == '-' && to_lower(args[0][1]) == 'v') {
    echo = true;
    first = 1;
  }
  int status = 0;
  if (first >= args.size()) {
    con.out.write(usage_text());
  } else {
    Tally tally;
    for (size_t i = first; i < args.size(); ++i) {
      bool warned = false;
      ++tally.files;
      if (convert_file(args[i], con, echo, warned) == Outcome::kConverted) ++tally.converted;
      else ++tally.failed;
      if (warned) ++tally.warned;
    }
    if (tally.failed != 0) con.out.write("\nSome file(s) may have failed to convert properly.\n");
    if (tally.failed != 0 || tally.warned != 0)
      con.fault(count_of(tally.files, "file", "files"),
                std::to_string(tally.converted) + " converted, " + std::to_string(tally.failed) + " failed, " +
                    std::to_string(tally.warned) + " with warnings");
    if (tally.failed != 0) status = 1;
  }
  con.out.flush();
  if (con.out.failed()) {
    con.fault("standard output", system_reason(con.out.error_number()));
    status = 1;
  }
  return status;
}
