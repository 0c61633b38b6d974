// What each file argument stands for: itself, or with --recursive and a
// folder, every script beneath that folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvex {

// One input of the run, in the order of the run.
struct Input {
  static constexpr size_t kNamed = static_cast<size_t>(-1);
  std::string name;       // as shown and opened: the argument, or folder + path
  size_t below = kNamed;  // found under a folder: where in `name` the path below it starts
  std::string fault;      // a folder that could not be read: why (name is the folder)
};

// The files beneath `folder` whose extension is one of ours, depth first,
// each folder's entries in byte order of their names. Links to folders are
// not followed (no loops); links to files are taken. A folder that cannot
// be read becomes an Input with its fault, and the walk goes on.
void walk_folder(const std::string& folder, std::vector<Input>& out);

// The inputs of the file arguments: with `recursive`, a folder argument is
// walked; anything else is one input, as it is.
std::vector<Input> gather_inputs(const std::vector<std::string>& files, bool recursive);

}  // namespace quorvex
