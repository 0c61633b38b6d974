// Command-line expansion done before the switch rule, the way a DOS start-up
// expanded the command line: response files and wildcard patterns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// A response file that names no list of files: one too long to be one, or
// one holding NUL bytes (which no name holds), such as "@/dev/zero".
struct ArgsFault {
  std::string name;    // the argument, "@name"
  std::string reason;
};

// The most bytes a response file may hold; a list of a million names fits.
inline constexpr size_t kResponseFileLimit = size_t{64} << 20;

// Expands each argument in order:
// - "@name" naming a readable file is replaced by the words of that file,
//   and each of those words is expanded as a pattern (a word is never read
//   as a further response file);
// - an argument holding "*" or "?" that matches files is replaced by the
//   matching names in sorted order;
// - anything else, a pattern that matches nothing, and "@name" whose file
//   cannot be read stay as they are.
// Throws ArgsFault for a response file that cannot be a list of names, and
// std::bad_alloc when the names do not fit in memory.
std::vector<std::string> expand_args(const std::vector<std::string>& args);

// The words of a response file: split at white space; a double quote starts
// or ends a quoted part, which may hold white space; the quotes are dropped
// (`a"b c"d` is the one word `ab cd`, `""` an empty word). There are no
// escapes, so a backslash stands for itself.
std::vector<std::string> split_response_words(std::string_view text);

// Whether `name` matches `pattern`: "*" matches any run of bytes, "?" any one
// byte. Case-blind for ASCII letters on hosts whose file names are.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The names of the existing files that `pattern` matches, sorted. Wildcards
// may stand in any path component; a component with one matches the entries
// of its folder, except "." and "..", and a name starting with "." only when
// the component starts with "." too; the last component matches files only,
// never folders. Separators: "/", and on Windows also "\".
std::vector<std::string> glob_sorted(const std::string& pattern);

}  // namespace quorvex
