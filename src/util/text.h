// The string routines the readers share: character classes, trimming,
// words, search, case-blind comparison and decimal numbers.
//
// Texts handed around by the readers never hold a NUL byte (the line reader
// ends a line's text at one), so a std::string_view carries the same text a
// NUL-terminated buffer would.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/words.h"

namespace quorvex {

// Plain ASCII classes: bytes of 128 and above belong to none of them.
constexpr bool is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool is_space(char c) { return is_space(static_cast<unsigned char>(c)); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

namespace detail {

// Whether the two texts, of one length, hold the same bytes once ASCII
// letters are lower case.
bool same_caseblind(const char* a, const char* b, size_t n);

// The general routines behind the inline fast paths; call the public names.
std::string& tstrip_general(std::string& text);
std::string_view tstrip_general(std::string_view text);

}  // namespace detail

// Trims white space at both ends, in place. A line with no white space at its
// ends but the line end qfgets leaves is cut there without a library call, as
// is an empty line; a text with none at all is left untouched.
inline std::string& tstrip(std::string& text) {
  size_t n = text.size();
  if (n != 0 && text[n - 1] == '\n') --n;
  if (n == 0) {
    text.clear();
    return text;
  }
  if (!is_space(text[0]) && !is_space(text[n - 1])) {
    if (n != text.size()) text.erase(n);
    return text;
  }
  return detail::tstrip_general(text);
}
inline std::string_view tstrip(std::string_view text) {
  size_t n = text.size();
  if (n != 0 && text[n - 1] == '\n') --n;
  if (n == 0) return text.substr(0, 0);  // an empty line, common in some formats
  if (!is_space(text[0]) && !is_space(text[n - 1])) return text.substr(0, n);
  return detail::tstrip_general(text);
}

// Removes every white-space byte, in place.
std::string& stripspc(std::string& text);

// The index of the first byte at or after `pos` that is not white space
// (skip_space) or that is white space (skip_word); text.size() when none is.
constexpr size_t skip_space(std::string_view text, size_t pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos;
}
constexpr size_t skip_word(std::string_view text, size_t pos) {
  // Eight bytes at a time where eight remain (words of times and names:
  // TurboTitle takes 1.10x the time without): a byte up to ' ' is a
  // candidate, checked on its own (control bytes other than white space
  // belong to the word).
  if (!std::is_constant_evaluated()) {
    while (pos < text.size() && text.size() - pos >= 8) {
      const uint64_t low = detail::bytes_below(detail::load8(text.data() + pos), ' ' + 1);
      if (low == 0) {
        pos += 8;
        continue;
      }
      pos += static_cast<size_t>(std::countr_zero(low) / 8);
      if (is_space(text[pos])) return pos;
      ++pos;
    }
  }
  while (pos < text.size() && !is_space(text[pos])) ++pos;
  return pos;
}

// From `pos`, passes over the rest of the current word and the white space
// after it; returns the index of the next word's first byte, or text.size().
inline size_t nextnonspc(std::string_view text, size_t pos) {
  // Mostly called just past a field that ends at a blank, with one blank
  // before the next word: then there is no word to pass over, and the next
  // byte begins the next word.
  if (pos >= text.size() || text[pos] != ' ') pos = skip_word(text, pos);
  if (pos + 1 < text.size() && !is_space(text[pos + 1])) return pos + 1;
  return skip_space(text, pos);
}

// Index of the first occurrence of `pattern` in `text`; 0 for an empty
// pattern, -1 for an empty text or no occurrence. A case-blind search looks
// at sixteen bytes at a time for the places a match may start.
int32_t strpos(std::string_view pattern, std::string_view text, bool caseblind);

// Case-blind equality of ASCII letters (the C routine stricmp's 0).
inline bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && detail::same_caseblind(a.data(), b.data(), a.size());
}

// Decimal conversion as the C library does it (leading white space, an
// optional sign, digits up to the first other byte; 0 without digits), but
// defined for every input: a value beyond the result's range saturates at
// its limit instead of overflowing.
struct NumberScan {
  int64_t value = 0;  // saturated at the int64 limits
  size_t end = 0;     // index just past the last digit (or `pos` when none)
  bool digits = false;
};
namespace detail {
NumberScan scan_number_general(std::string_view text, size_t pos);
}
// A run of one to seven digits right at `pos` (the usual field) is converted
// inline: without a loop when eight bytes of text can be read at once, digit
// by digit in a text shorter than that.
[[gnu::always_inline]] inline NumberScan scan_number(std::string_view text, size_t pos = 0) {
  const size_t n = text.size();
  if (n >= 8 && pos < n) {
    const size_t from = pos <= n - 8 ? pos : n - 8;
    // Bytes shifted in past the end are zero: not digits.
    const uint64_t w = detail::load8(text.data() + from) >> (8 * (pos - from));
    // Digit values where the digits are (no borrow reaches them), shifted
    // below into the most significant bytes; what lies after them is shifted
    // out.
    const uint64_t values = w - 0x30 * detail::kOnes;
    // A byte is a digit when neither taking '0' from it nor adding 0x46
    // (0x7F - '9') sets its high bit; digits pass no borrow or carry on, so
    // the mark of the first other byte is exact (those after it may not be).
    const uint64_t stops = (values | (w + 0x46 * detail::kOnes)) & detail::kHighs;
    if (stops != 0 && (stops & 0x80) == 0) {
      const int k = std::countr_zero(stops) / 8;
      // Up to four digits (most fields) take two steps of the three.
      if (k <= 4) return {detail::digits4(static_cast<uint32_t>(values << (32 - 8 * k))), pos + static_cast<size_t>(k), true};
      return {detail::digits8(values << (64 - 8 * k)), pos + static_cast<size_t>(k), true};
    }
  } else if (pos < n && is_digit(text[pos])) {
    // Seven digits at most: no overflow.
    uint32_t v = 0;
    size_t i = pos;
    for (; i < n && is_digit(text[i]); ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    return {v, i, true};
  }
  return detail::scan_number_general(text, pos);
}
// A value narrowed to 32 bits the way a long conversion stops at its limits.
constexpr int32_t saturate32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
inline int32_t atoi(std::string_view text) { return saturate32(scan_number(text).value); }  // saturates at the int32 limits
inline int32_t atol(std::string_view text) { return atoi(text); }  // same: a long is 32 bits in this format family

// Appends v in decimal, zero-padded to at least `width` characters with the
// sign counted in the width: exactly what "%0*lld" prints.
void append_dec(std::string& out, int64_t v, int width = 0);

}  // namespace quorvex
