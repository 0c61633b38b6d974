// Line reading and in-place string scanning shared by every reader.
//
// Strings handed around by the readers never hold a NUL byte: qfgets ends a
// line at the first NUL it stored, the way a C string would, so std::string
// and std::string_view carry the same text a NUL-terminated buffer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/lines.h"

namespace quorvex {

// Plain ASCII classes: bytes of 128 and above belong to none of them.
constexpr bool is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool is_space(char c) { return is_space(static_cast<unsigned char>(c)); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Trims white space at both ends, in place.
std::string& tstrip(std::string& text);
std::string_view tstrip(std::string_view text);

// Removes every white-space byte, in place.
std::string& stripspc(std::string& text);

// The index of the first byte at or after `pos` that is not white space
// (skip_space) or that is white space (skip_word); text.size() when none is.
constexpr size_t skip_space(std::string_view text, size_t pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos;
}
constexpr size_t skip_word(std::string_view text, size_t pos) {
  while (pos < text.size() && !is_space(text[pos])) ++pos;
  return pos;
}

// From `pos`, passes over the rest of the current word and the white space
// after it; returns the index of the next word's first byte, or text.size().
size_t nextnonspc(std::string_view text, size_t pos);

// Index of the first occurrence of `pattern` in `text`; 0 for an empty
// pattern, -1 for an empty text or no occurrence.
int32_t strpos(std::string_view pattern, std::string_view text, bool caseblind);

// Case-blind comparison of ASCII letters: <0, 0 or >0 like the C routine.
int stricmp(std::string_view a, std::string_view b);
inline bool iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && stricmp(a, b) == 0; }

// Decimal conversion as the C library does it (leading white space, an
// optional sign, digits up to the first other byte; 0 without digits), but
// defined for every input: a value beyond the result's range saturates at
// its limit instead of overflowing.
struct NumberScan {
  int64_t value = 0;  // saturated at the int64 limits
  size_t end = 0;     // index just past the last digit (or `pos` when none)
  bool digits = false;
};
NumberScan scan_number(std::string_view text, size_t pos = 0);
// A value narrowed to 32 bits the way a long conversion stops at its limits.
constexpr int32_t saturate32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
int32_t atoi(std::string_view text);  // saturates at the int32 limits
int32_t atol(std::string_view text);  // same: a long is 32 bits in this format family
int64_t atoll(std::string_view text);

// Appends v in decimal, zero-padded to at least `width` characters with the
// sign counted in the width: exactly what "%0*lld" prints.
void append_dec(std::string& out, int64_t v, int width = 0);

}  // namespace quorvex
