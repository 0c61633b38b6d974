// quorvex [-v[erbose]] [options] file1.ext [file2.ext] ...
//
// Converts each named script into a Quenza script beside it (same name up to
// the last ".", extension ".qz"), or under --output-dir, reporting every
// file on standard output. Standard error tells why a file failed
// ("quorvex: NAME: reason"), which lines were not converted as they stand
// ("NAME:LINE: warning: text"), and, when anything failed or warned, a
// summary after the last file.
// Exit status 1 when any file failed or the console could not be written,
// 2 for an option it does not know, else 0.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driver/args.h"
#include "driver/consoles.h"
#include "driver/formats.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/walk.h"
#include "output/sink.h"
#include "util/build_config.h"
#include "util/text.h"

using namespace quorvex;

namespace {

std::string system_reason(int errnum) { return std::strerror(errnum != 0 ? errnum : EIO); }

std::string count_of(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The text that ends the run: the warning line and the summary.
void tell_summary(const Tally& tally, Consoles& con) {
  if (tally.failed != 0) con.out->write("\nSome file(s) may have failed to convert properly.\n");
  if (tally.failed != 0 || tally.warned != 0)
    con.fault(count_of(tally.files, "file", "files"),
              std::to_string(tally.converted) + " converted, " + std::to_string(tally.failed) + " failed, " +
                  std::to_string(tally.warned) + " with warnings");
}

unsigned jobs_for(unsigned asked) {
  if (asked != 0) return asked;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores != 0 ? cores : 1;
}

bool any_filter(const std::vector<std::string>& files, const Options& o) {
  if (!o.from) return false;
  for (const std::string& f : files)
    if (f == "-") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  // A console that goes away is a write fault to report, not the end of the
  // conversions under way.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // Likewise an output over the file-size limit: that file fails with "File
  // too large", and the next one goes on.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  Sink out = Sink::borrow(stdout);
  Sink err = Sink::borrow(stderr);
  Consoles con{&out, &err};
  if (argc == 2 && std::string_view(argv[1]) == "-h") {
    out.write(usage_text());
    out.flush();
    return out.failed() ? 1 : 0;
  }

  // Wildcards and response files expand before the switch rule applies.
  std::vector<std::string> args;
  try {
    args = expand_args({argv + (argc > 0 ? 1 : 0), argv + argc});
  } catch (const ArgsFault& fault) {
    con.fault(fault.name, fault.reason);
    return 1;
  } catch (const std::bad_alloc&) {
    con.fault("arguments", "not enough memory to expand them");
    return 1;
  } catch (const std::length_error&) {
    con.fault("arguments", "not enough memory to expand them");
    return 1;
  }

  bool echo = false;
  size_t first = 0;
  if (!args.empty() && args[0].size() >= 2 && args[0][0] == '-' && to_lower(args[0][1]) == 'v') {
    echo = true;
    first = 1;
  }
  const ParsedCommand cmd = parse_command(args, first);
  if (!cmd.error.empty()) {
    err.write("quorvex: " + cmd.error + "\nTry 'quorvex --help'.\n");
    err.flush();
    return 2;
  }
  const Options& opt = cmd.options;
  int status = 0;
  if (opt.help) {
    out.write(usage_text());
    out.write(options_text());
  } else if (opt.version) {
    out.write("quorvex " QUORVEX_VERSION_TEXT "\n");
    out.write(licence_line());
  } else if (cmd.files.empty()) {
    out.write(usage_text());
  } else {
    RunSettings settings;
    settings.file.echo = (echo || opt.verbose) && !opt.quiet;
    settings.file.no_clobber = opt.no_clobber;
    settings.file.crlf = opt.crlf;
    settings.file.from = opt.from;
    settings.output_dir = opt.output_dir;
    settings.jobs = jobs_for(opt.jobs);
    settings.tell_replaced = opt.any && !opt.no_clobber;

    // Standard output carries a filter's script: the console text goes to
    // standard error then. --quiet sends the per-file lines nowhere.
    Sink nowhere = Sink::adopt(nullptr);
    Consoles files{any_filter(cmd.files, opt) ? &err : &out, &err};
    Sink* summary_out = files.out;
    if (opt.quiet) files.out = &nowhere;

    Tally tally;
    try {
      const std::vector<Input> inputs = gather_inputs(cmd.files, opt.recursive);
      tally = convert_inputs(inputs, settings, files);
    } catch (const std::bad_alloc&) {
      con.fault("arguments", "not enough memory for the names of the files");
      return 1;
    }
    Consoles end{summary_out, &err};
    tell_summary(tally, end);
    if (tally.failed != 0) status = 1;
  }
  out.flush();
  if (out.failed()) {
    con.fault("standard output", system_reason(out.error_number()));
    status = 1;
  }
  return status;
}
