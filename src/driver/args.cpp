/*
 * Turns the program's raw arguments into the list of names to work on. An argument "@name" is
 * replaced by the words of that file, and a word holding "*" or "?" by the sorted files it
 * matches; a word that matches nothing stays as written. Control runs from expand_args through the
 * response file's reader and splitter into expand_pattern, then glob_sorted, which walks the
 * folders one path component at a time and tests entries with wildcard_match. Words out of a
 * response file go straight to pattern expansion, so an "@" word in one does not open another
 * file.
 */
#include "driver/args.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "util/filename.h"
#include "util/host.h"
#include "util/instream.h"
#include "util/text.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

using host::kWindowsNames;

bool is_separator(char c) { return host::is_path_separator(c); }

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool same_byte(char a, char b) { return kWindowsNames ? to_lower(a) == to_lower(b) : a == b; }

// Index past the character that starts at `i`: a UTF-8 sequence counts as
// one, so that "?" stands for one letter of a UTF-8 name.
size_t next_char(std::string_view s, size_t i) {
  // Steps over the first byte unconditionally, then over continuation bytes (0x80 to 0xBF): for C3
  // A9, index 0 gives 2.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The whole response file, decoded as InStream reads it; false when it
// cannot be read. Throws ArgsFault when it cannot be a list of names.
bool read_response_file(const std::string& arg, std::string& text) {
  InStream in = InStream::open_file(arg.substr(1));
  if (!in.is_open()) return false;
  for (std::string_view chunk = in.available(); !chunk.empty(); chunk = in.available()) {
    if (chunk.find('\0') != std::string_view::npos) throw ArgsFault{arg, "not a list of names: it holds NUL bytes"};
    // The text starts empty and passes this test before each append, so it stays within the limit
    // and the unsigned subtraction cannot wrap.
    if (chunk.size() > kResponseFileLimit - text.size())
      throw ArgsFault{arg, "not a list of names: over " + std::to_string(kResponseFileLimit >> 20) + " MiB"};
    text.append(chunk);
    in.consume(chunk.size());
  }
  // An empty chunk ends the loop after a read error too; the caller then ignores whatever text was
  // gathered.
  return !in.error();
}

// One path component of a pattern and the separators after it.
struct Component {
  std::string name;
  std::string separators;
};

std::vector<std::string> glob_components(const std::string& root, const std::vector<Component>& parts) {
  std::vector<std::string> current{root};
  for (size_t k = 0; k < parts.size() && !current.empty(); ++k) {
    const Component& part = parts[k];
    const bool last = k + 1 == parts.size();
    std::vector<std::string> next;
    for (const std::string& prefix : current) {
      if (!has_wildcard(part.name)) {
        // A plain component is appended without looking at the disk; a wrong folder shows up when
        // the next wildcard cannot open it, or in the check at the end.
        next.push_back(prefix + part.name + part.separators);
        continue;
      }
      std::error_code ec;
      fs::directory_iterator it(path_of(prefix.empty() ? std::string(".") : prefix), ec);
      // An error in opening or advancing ends this folder only; names already found are kept.
      for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = name_of(it->path().filename());
        if (name.empty() || name == "." || name == "..") continue;
        // As in a shell, names with a leading dot match only a pattern that spells the dot out.
        if (name[0] == '.' && part.name[0] != '.') continue;
        if (!wildcard_match(part.name, name)) continue;
        std::error_code kind_ec;
        const bool folder = it->is_directory(kind_ec);
        // The last component must be a non-folder and earlier ones must be folders.
        if (kind_ec || folder == last) continue;
        next.push_back(prefix + name + part.separators);
      }
    }
    current = std::move(next);
  }
  if (!parts.empty() && !has_wildcard(parts.back().name)) {
    std::erase_if(current, [](const std::string& p) {
      std::error_code ec;
      const fs::file_status st = fs::status(path_of(p), ec);
      return ec || !fs::exists(st) || fs::is_directory(st);
    });
  }
  return current;
}

void expand_pattern(std::string word, std::vector<std::string>& out) {
  if (has_wildcard(word)) {
    std::vector<std::string> names = glob_sorted(word);
    if (!names.empty()) {
      out.insert(out.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
      return;
    }
  }
  out.push_back(std::move(word));
}

}  // namespace

// Backtracks to the latest "*" only. With "a*bc" on "abbc", the star first takes nothing, "c"
// fails against the second "b", then the star takes one "b" and the rest fits.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = next_char(name, n);
    } else if (p < pattern.size() && same_byte(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the last "*" take one more character and try again.
      p = star + 1;
      // Advances by a whole character, so that a later "?" does not start inside a UTF-8 sequence.
      resume = next_char(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> glob_sorted(const std::string& pattern) {
  size_t start = 0;
  if (kWindowsNames && pattern.size() >= 2 && is_alpha(pattern[0]) && pattern[1] == ':') start = 2;
  while (start < pattern.size() && is_separator(pattern[start])) ++start;
  // Only files are matched: a pattern naming a folder matches nothing.
  if (start == pattern.size() || is_separator(pattern.back())) return {};

  std::vector<Component> parts;
  for (size_t i = start; i < pattern.size();) {
    Component c;
    while (i < pattern.size() && !is_separator(pattern[i])) c.name.push_back(pattern[i++]);
    while (i < pattern.size() && is_separator(pattern[i])) c.separators.push_back(pattern[i++]);
    parts.push_back(std::move(c));
  }
  try {
    std::vector<std::string> names = glob_components(pattern.substr(0, start), parts);
    std::sort(names.begin(), names.end());
    return names;
  } catch (const std::exception&) {
    return {};  // a name the host cannot convert: leave the pattern as it is
  }
}

std::vector<std::string> split_response_words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    // Trailing white space must not produce an empty word.
    if (i == text.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || !is_space(text[i])); ++i) {
      // Quotes are dropped and may open mid-word: a" "b gives one word, a b. A pair with nothing
      // inside gives an empty word, and an unclosed quote runs to the end of the text.
      if (text[i] == '"') quoted = !quoted;
      else word.push_back(text[i]);
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> expand_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const std::string& arg : args) {
    std::string text;
    // A lone "@", or a response file that cannot be read, falls through and is treated as an
    // ordinary name; ArgsFault passes on to the caller.
    if (arg.size() > 1 && arg[0] == '@' && read_response_file(arg, text)) {
      for (std::string& word : split_response_words(text)) expand_pattern(std::move(word), out);
      continue;
    }
    expand_pattern(arg, out);
  }
  return out;
}

}  // namespace quorvex
