#include "driver/quote.h"

#include <algorithm>

namespace quorvex {

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// A control byte inside $'...': the C escape where there is one, else three
// octal digits.
void append_escape(std::string& out, char c) {
  constexpr std::string_view kLetters = "abtnvfr";  // bytes 7 to 13
  const auto b = static_cast<unsigned char>(c);
  out += '\\';
  if (b >= 7 && b <= 13) {
    out += kLetters[b - 7];
    return;
  }
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

}  // namespace

bool has_control(std::string_view name) { return std::any_of(name.begin(), name.end(), is_control); }

std::string shown_name(std::string_view name) {
  if (!has_control(name)) return std::string(name);
  // Plain runs in single quotes, control runs in $'...', a quote as \'.
  std::string out;
  enum class Run { kNone, kPlain, kControl } run = Run::kNone;
  auto close_run = [&] {
    if (run != Run::kNone) out += '\'';
    run = Run::kNone;
  };
  for (char c : name) {
    if (c == '\'') {
      close_run();
      out += "\\'";
    } else if (is_control(c)) {
      if (run != Run::kControl) {
        close_run();
        out += "$'";
        run = Run::kControl;
      }
      append_escape(out, c);
    } else {
      if (run != Run::kPlain) {
        close_run();
        out += '\'';
        run = Run::kPlain;
      }
      out += c;
    }
  }
  close_run();
  return out;
}

}  // namespace quorvex
