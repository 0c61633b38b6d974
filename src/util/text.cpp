#include "util/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "util/bytemask.h"

namespace quorvex {

namespace {

// The white space at the text's ends: [b, e) is what is left.
void blank_ends(std::string_view text, size_t& b, size_t& e) {
  e = text.size();
  while (e > 0 && is_space(text[e - 1])) --e;
  b = 0;
  while (b < e && is_space(text[b])) ++b;
}

}  // namespace

std::string_view detail::tstrip_general(std::string_view text) {
  size_t b, e;
  blank_ends(text, b, e);
  return text.substr(b, e - b);
}

std::string& detail::tstrip_general(std::string& text) {
  size_t b, e;
  blank_ends(text, b, e);
  text.erase(e);  // cuts in place, unlike resize, which is not inlined
  if (b > 0) text.erase(0, b);
  return text;
}

std::string& stripspc(std::string& text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return is_space(c); }), text.end());
  return text;
}

namespace {

// Where `pattern` (not empty, not longer than `text`) first lies in `text`
// with ASCII case ignored, or npos. The places a match may start, those of
// the pattern's first byte in either case, are found sixteen at a time (the
// last sixteen bytes of the text read once more, without the places read
// already); each is then compared whole.
size_t find_caseblind(std::string_view pattern, std::string_view text) {
  const char lower = to_lower(pattern[0]), upper = to_upper(pattern[0]);
  const char second = pattern.size() >= 2 ? to_lower(pattern[1]) : 0;
  const char* const t = text.data();
  const size_t n = text.size();
  const size_t last = n - pattern.size();  // the last place a match may start
  const auto first_match = [&](size_t base, uint32_t starts) {
    for (; starts != 0; starts &= starts - 1) {
      const size_t at = base + static_cast<size_t>(std::countr_zero(starts));
      if (at > last) return std::string_view::npos;
      // The second byte first: most places that start like the pattern
      // (an "s" in a text) go on otherwise.
      if (pattern.size() >= 2 && to_lower(t[at + 1]) != second) continue;
      if (detail::same_caseblind(t + at, pattern.data(), pattern.size())) return at;
    }
    return n;  // none in this block
  };
  size_t i = 0;
  for (; i <= last && n - i >= kMaskBytes; i += kMaskBytes) {
    const size_t at = first_match(i, equal_mask(t + i, lower) | equal_mask(t + i, upper));
    if (at != n) return at;
  }
  if (i > last) return std::string_view::npos;
  if (n >= kMaskBytes) {
    const size_t base = n - kMaskBytes;
    const uint32_t starts = (equal_mask(t + base, lower) | equal_mask(t + base, upper)) & (~0u << (i - base));
    const size_t at = first_match(base, starts);
    return at == n ? std::string_view::npos : at;
  }
  for (; i <= last; ++i)
    if ((t[i] == lower || t[i] == upper) && detail::same_caseblind(t + i, pattern.data(), pattern.size())) return i;
  return std::string_view::npos;
}

int32_t as_index(size_t at) {
  return at == std::string_view::npos || at > static_cast<size_t>(std::numeric_limits<int32_t>::max())
             ? -1
             : static_cast<int32_t>(at);
}

}  // namespace

int32_t strpos(std::string_view pattern, std::string_view text, bool caseblind) {
  if (pattern.empty()) return 0;
  if (pattern.size() > text.size()) return -1;
  return as_index(caseblind ? find_caseblind(pattern, text) : text.find(pattern));
}

namespace {

// Upper-case ASCII letters of the word made lower case.
uint64_t lower8(uint64_t w) {
  const uint64_t upper = detail::bytes_below(w, 'Z' + 1) & ~detail::bytes_below(w, 'A');
  return w | upper >> 2;  // the high bit moved to 0x20
}

uint64_t load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;  // the byte order is the same for both texts
}

}  // namespace

bool detail::same_caseblind(const char* a, const char* b, size_t n) {
  // Words of eight (or four) bytes, the last one overlapping the one before.
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (lower8(load8(a + i)) != lower8(load8(b + i))) return false;
    return lower8(load8(a + n - 8)) == lower8(load8(b + n - 8));
  }
  if (n >= 4)
    return lower8(load4(a)) == lower8(load4(b)) && lower8(load4(a + n - 4)) == lower8(load4(b + n - 4));
  for (size_t i = 0; i < n; ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

namespace {

// Digits after the eighteenth: goes on from `v`, the value so far negated
// (the int64 minimum is reachable that way), checking the limit.
int64_t long_run(std::string_view text, size_t& i, int64_t v, bool negative) {
  constexpr int64_t lo = std::numeric_limits<int64_t>::min();
  bool saturated = false;
  while (i < text.size() && is_digit(text[i])) {
    const int d = text[i++] - '0';
    if (!saturated) {
      if (v < (lo + d) / 10) saturated = true;
      else v = v * 10 - d;
    }
  }
  if (saturated) return negative ? lo : std::numeric_limits<int64_t>::max();
  if (negative) return v;
  return v == lo ? std::numeric_limits<int64_t>::max() : -v;
}

}  // namespace

NumberScan detail::scan_number_general(std::string_view text, size_t pos) {
  const char* const s = text.data();
  const size_t n = text.size();
  if (pos >= n) return {0, pos, false};  // also a start past the end
  size_t i = pos;
  while (i < n && is_space(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Eighteen digits never reach the limit; only longer runs are checked.
  const size_t first = i;
  const size_t unchecked = n - i > 18 ? i + 18 : n;
  uint64_t u = 0;
  for (; i < unchecked; ++i) {
    const unsigned d = static_cast<unsigned char>(s[i]) - unsigned{'0'};
    if (d > 9) break;
    u = u * 10 + d;
  }
  if (i == first) return {0, pos, false};
  const auto v = static_cast<int64_t>(u);
  if (i < n && is_digit(s[i])) return {long_run(text, i, -v, negative), i, true};
  return {negative ? -v : v, i, true};
}

namespace {

using detail::kDigitPairs;

// The digits of m, ending just before `end`; returns their first byte.
char* digits_before(char* end, uint64_t m) {
  while (m >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (m % 100), 2);
    m /= 100;
  }
  if (m >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * m, 2);
  } else {
    *--end = static_cast<char>('0' + m);
  }
  return end;
}

// The magnitude as unsigned, so that the int64 minimum is safe.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

void append_dec(std::string& out, int64_t v, int width) {
  // Sign, padding and digits built in one buffer and appended at once while
  // the width fits it; wider padding goes on separately.
  char text[48];
  char* const end = text + sizeof text;
  char* p = digits_before(end, magnitude(v));
  const int n = static_cast<int>(end - p) + (v < 0 ? 1 : 0);
  if (width > n && width <= static_cast<int>(sizeof text)) {
    while (end - p < width - (v < 0 ? 1 : 0)) *--p = '0';
  } else if (width > n) {
    if (v < 0) out.push_back('-');
    out.append(static_cast<size_t>(width - n), '0');
    out.append(p, static_cast<size_t>(end - p));
    return;
  }
  if (v < 0) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

}  // namespace quorvex
