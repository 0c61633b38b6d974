// One file of the run: its console line, its input opened, its output made
// in place, the one conversion of the library between them, and why it
// failed if it did.
#pragma once

#include <string>

#include "driver/consoles.h"
#include "driver/naming.h"
#include "driver/walk.h"

namespace quorvex {

struct Settings {
  bool echo = false;        // the -v switch
  bool no_clobber = false;  // an existing output fails its input
  bool crlf = false;        // CR LF line ends in the outputs
  const Format* from = nullptr;  // "-" is standard input of this format
};

struct FileResult {
  bool converted = false;
  bool warned = false;
  bool written = false;  // the output now holds this input's conversion
};

// Converts `input` (named, or found under a folder) into `target`.
FileResult convert_file(const Input& input, const Target& target, const Settings& settings, Consoles& con);

// True when `name` is standard input under these settings.
inline bool is_filter(const std::string& name, const Settings& settings) {
  return name == "-" && settings.from != nullptr;
}

}  // namespace quorvex
