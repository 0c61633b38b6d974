// File names as the program holds them: byte strings, as main receives them
// and as fopen and the other C runtime calls take them. On Windows these are
// in the process code page, which the program's manifest makes UTF-8, so any
// name passes; std::filesystem holds wide names there. These two convert
// between the two forms in that same code page (std::filesystem's own
// conversion of byte strings would assume another one).
#pragma once

#include <filesystem>
#include <string>

namespace quorvex {

// The path that names the same file as `name`.
std::filesystem::path path_of(const std::string& name);

// The name of `path` as the C runtime takes it. On Windows a character that
// the process code page lacks (only when the manifest is not honoured)
// becomes a stand-in, and the name then opens nothing.
std::string name_of(const std::filesystem::path& path);

}  // namespace quorvex
