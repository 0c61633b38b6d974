// The long options, read after the optional -v switch and before the first
// file name: from the first argument that is not an option on, and after
// "--", every argument is a file name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/formats.h"

namespace quorvex {

struct Options {
  bool help = false;
  bool version = false;
  bool verbose = false;     // --verbose, the -v switch's long form
  std::string output_dir;   // empty: outputs beside their inputs
  bool recursive = false;
  unsigned jobs = 1;        // 0: one per core
  bool no_clobber = false;
  bool quiet = false;
  bool crlf = false;
  const Format* from = nullptr;  // the format of "-", standard input
  // Any option given at all: such a run also tells of outputs replaced by
  // a later input of the same run (a run without options stays as it was).
  bool any = false;
};

struct ParsedCommand {
  Options options;
  std::vector<std::string> files;
  // Empty when the options were understood; else what was wrong, such as
  // "unknown option '--bogus'", for "quorvex: " + error.
  std::string error;
};

// Reads the options of `args` from index `first` on (past the switch).
ParsedCommand parse_command(const std::vector<std::string>& args, size_t first);

// The section that --help adds to the usage text: the options, the filter,
// response files and wildcards.
std::string options_text();

// The line --version adds after the version.
std::string licence_line();

}  // namespace quorvex
