// libFuzzer target for the command-line code: wildcard matching against a
// plain model of it, response-file words read back from their quoted form,
// the option parser on any words, and names quoted for standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/args.h"
#include "driver/options.h"
#include "driver/quote.h"

using namespace quorvex;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character that starts at `i` ends.
size_t char_end(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && is_continuation(s[i])) ++i;
  return i;
}

// Lead bytes each followed by as many continuation bytes as they announce.
bool is_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if (!is_continuation(s[i + k])) return false;
    i += len;
  }
  return true;
}

// The model: "*" any run of characters, "?" one character, else the same
// byte; by the table of which prefixes of the pattern match which prefixes
// of the name, filled forward.
bool model_match(std::string_view p, std::string_view n) {
  std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(n.size() + 1, 0));
  m[0][0] = 1;
  for (size_t i = 1; i <= p.size(); ++i) {
    const char c = p[i - 1];
    for (size_t j = 0; j <= n.size(); ++j) {
      if (c == '*') {
        if (m[i - 1][j]) m[i][j] = 1;
        if (m[i][j] && j < n.size()) m[i][char_end(n, j)] = 1;
      } else if (c == '?') {
        if (m[i - 1][j] && j < n.size()) m[i][char_end(n, j)] = 1;
      } else if (m[i - 1][j] && j < n.size() && n[j] == c) {
        m[i][j + 1] = 1;
      }
    }
  }
  return m[p.size()][n.size()] != 0;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> words;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Wildcards: the pattern up to the first NUL, the name after it.
  if (const size_t cut = text.find('\0'); cut != std::string_view::npos) {
    const std::string_view pattern = text.substr(0, std::min<size_t>(cut, 200));
    const std::string_view name = text.substr(cut + 1, 400);
    // Names as the hosts hold them; a "?" in a name of stray bytes may take
    // more or less than a character.
    if (!is_utf8(pattern) || !is_utf8(name)) return 0;
    if (wildcard_match(pattern, name) != model_match(pattern, name)) fail("wildcard_match differs from the model");
    return 0;
  }

  // Response-file words: each word quoted whole and read again.
  const std::vector<std::string> words = split_response_words(text);
  std::string quoted;
  for (const std::string& w : words) {
    if (w.find('"') != std::string::npos) fail("a response word kept a quote");
    quoted += '"';
    quoted += w;
    quoted += "\" ";
  }
  if (split_response_words(quoted) != words) fail("response words read back otherwise");

  // The option parser: the file names are the words after the options.
  const std::vector<std::string> args = lines_of(text);
  const ParsedCommand cmd = parse_command(args, 0);
  if (cmd.error.empty()) {
    if (cmd.files.size() > args.size()) fail("more file names than words");
    if (!std::equal(cmd.files.begin(), cmd.files.end(), args.end() - static_cast<std::ptrdiff_t>(cmd.files.size())))
      fail("the file names are not the last words");
  } else if (has_control(cmd.error)) {
    fail("an option fault holds a control character");
  }

  // Quoted names hold no control characters; others stay as they are.
  const std::string shown = shown_name(text);
  if (has_control(shown)) fail("a quoted name holds a control character");
  if (!has_control(text) && shown != text) fail("a name without control characters was changed");
  return 0;
}
