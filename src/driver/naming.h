// Output naming: the format of an input by its extension (the text after the
// last "." that is not the first byte) and the name of its output, beside
// the input or under the output folder.
#pragma once

#include <filesystem>
#include <string>

#include "driver/walk.h"
#include "library/formats.h"

namespace quorvex {

struct Target {
  const Format* format = nullptr;  // null: no extension, or one not ours
  std::string output;              // where the .qz goes
  int folder_errno = 0;            // its folder could not be made: why
  bool absent = false;             // surely no file of its name yet: its folder was just made
};

// With an empty `output_dir`, the input's name up to its last "." and
// ".qz" (a name without a known extension still gets one, for the message);
// else output_dir + the path below its folder (or the bare name of a named
// file) with ".qz".
Target target_of(const Input& input, const std::string& output_dir);

// Keys equal for two outputs that are surely one file, whatever way they
// were spelled (an absolute, normal path; case-blind where names are).
class OutputKeys {
 public:
  OutputKeys();
  std::string of(const std::string& output) const;

 private:
  std::filesystem::path cwd_;  // taken once: relative names are of this folder
  std::string cwd_name_;       // the same with a separator at its end
};

}  // namespace quorvex
