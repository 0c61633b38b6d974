#include "util/timevalue.h"

#include <algorithm>

#include "util/text.h"

namespace quorvex {

namespace {

// A field's value as the unsigned 32-bit arithmetic of the sum sees it:
// the digits at i read as a 32-bit long, which stops at its limit on
// overflow. i moves past them.
uint32_t field_value(std::string_view text, size_t& i) {
  uint64_t v = 0;
  for (; i < text.size() && is_digit(text[i]); ++i)
    if (v <= INT32_MAX) v = v * 10 + static_cast<uint64_t>(text[i] - '0');
  return static_cast<uint32_t>(std::min<uint64_t>(v, INT32_MAX));
}

using detail::put2;

char* put_digits(char* p, uint64_t v, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int pad = width - n; pad > 0; --pad) *p++ = '0';
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

int detail::strtotime_general(std::string_view text, TimeValue& time, int64_t resolution) {
  time.usec = 0;
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i >= text.size() || !is_digit(text[i])) return 1;

  // Every field is scanned from a digit, so its scan ends after its digits.
  time.sec = field_value(text, i) * 3600u;
  // Each of hours and minutes must be followed by one separator and a digit.
  for (uint32_t weight : {60u, 1u}) {
    if (i + 1 >= text.size() || !is_digit(text[i + 1])) return 1;
    ++i;
    time.sec += field_value(text, i) * weight;
  }
  if (i + 1 >= text.size()) return 1;
  ++i;

  // The fraction reads as a decimal long: blanks, a sign, then digits.
  i = skip_space(text, i);
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  uint64_t f = 0;
  for (; i < text.size() && is_digit(text[i]); ++i)
    f = f > (UINT64_MAX - 9) / 10 ? UINT64_MAX : f * 10 + static_cast<uint64_t>(text[i] - '0');
  if (resolution <= 0 || (negative && f != 0) || f >= static_cast<uint64_t>(resolution)) return 2;
  // The nearest microsecond; f is below r, so below 2^40 the product and
  // the half unit stay below 2^63.
  const auto r = static_cast<uint64_t>(resolution);
  const uint64_t usec = f <= (uint64_t{1} << 40)
                            ? (f * 1000000u + r / 2) / r
                            : static_cast<uint64_t>((static_cast<unsigned __int128>(f) * 1000000u + r / 2) / r);
  // Above two million units per second the nearest microsecond of a fraction
  // just below one second would be the next second.
  time.usec = static_cast<uint32_t>(std::min<uint64_t>(usec, 999999u));
  return 0;
}

std::string_view timetostr(const TimeValue& time, TimeText& buffer, int64_t resolution) {
  const uint32_t hours = time.sec / 3600;
  const uint32_t minutes = (time.sec / 60) % 60;
  const uint32_t seconds = time.sec % 60;
  uint64_t fraction = 0;
  if (resolution > 0) {
    const auto r = static_cast<uint64_t>(resolution);
    // Below 2^32 units the product and the rounding fit 64 bits.
    if (r <= UINT32_MAX) fraction = (r * time.usec + r / 2) / 1000000u;
    else fraction = static_cast<uint64_t>((static_cast<unsigned __int128>(r) * time.usec + r / 2) / 1000000u);
  }
  char* p = buffer.data;
  if (hours < 10) *p++ = static_cast<char>('0' + hours);
  else p = put_digits(p, hours, 0);
  *p++ = ':';
  p = put2(p, minutes);
  *p++ = ':';
  p = put2(p, seconds);
  *p++ = '.';
  p = fraction < 100 && resolution > 10 ? put2(p, static_cast<uint32_t>(fraction))
                                         : put_digits(p, fraction, resolution > 10 ? 2 : 0);
  buffer.size = static_cast<size_t>(p - buffer.data);
  *p = '\0';
  return buffer.view();
}

namespace {

// v as "%0*lld" prints it for a width of 1 or 2: the sign counts in it.
char* put_field(char* p, int64_t v, int width) {
  if (v < 0) *p++ = '-';
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return put_digits(p, m, width - (v < 0 ? 1 : 0));
}

}  // namespace

char* detail::put_clock_general(char* dst, int64_t hours, int64_t minutes, int64_t seconds, int64_t hundredths) {
  char* p = put_field(dst, hours, 1);
  *p++ = ':';
  p = put_field(p, minutes, 2);
  *p++ = ':';
  p = put_field(p, seconds, 2);
  *p++ = '.';
  return put_field(p, hundredths, 2);
}

}  // namespace quorvex
