#include "util/timevalue.h"

#include <algorithm>

#include "util/text.h"

namespace quorvex {

namespace {

// Passes over a run of digits starting at i.
size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// A field's value as the unsigned 32-bit arithmetic of the sum sees it.
uint32_t field_value(std::string_view text, size_t i) {
  return static_cast<uint32_t>(static_cast<uint64_t>(scan_number(text, i).value));
}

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

int strtotime(std::string_view text, TimeValue& time, int64_t resolution) {
  time.usec = 0;
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i >= text.size() || !is_digit(text[i])) return 1;

  time.sec = field_value(text, i) * 3600u;
  // Each of hours and minutes must be followed by one separator and a digit.
  for (uint32_t weight : {60u, 1u}) {
    i = skip_digits(text, i);
    if (i + 1 >= text.size() || !is_digit(text[i + 1])) return 1;
    ++i;
    time.sec += field_value(text, i) * weight;
  }
  i = skip_digits(text, i);
  if (i + 1 >= text.size()) return 1;
  ++i;

  const int64_t fraction = scan_number(text, i).value;
  if (resolution <= 0 || fraction < 0 || fraction >= resolution) return 2;
  const auto scaled = static_cast<unsigned __int128>(fraction) * 1000000u + static_cast<uint64_t>(resolution / 2);
  // Above two million units per second the nearest microsecond of a fraction
  // just below one second would be the next second.
  time.usec = static_cast<uint32_t>(std::min<unsigned __int128>(scaled / static_cast<uint64_t>(resolution), 999999u));
  return 0;
}

std::string_view timetostr(const TimeValue& time, TimeText& buffer, int64_t resolution) {
  const uint32_t hours = time.sec / 3600;
  const uint32_t minutes = (time.sec / 60) % 60;
  const uint32_t seconds = time.sec % 60;
  uint64_t fraction = 0;
  if (resolution > 0) {
    const auto r = static_cast<uint64_t>(resolution);
    fraction = static_cast<uint64_t>((static_cast<unsigned __int128>(r) * time.usec + r / 2) / 1000000u);
  }
  char* p = buffer.data;
  p = put_digits(p, hours, 0);
  *p++ = ':';
  p = put_digits(p, minutes, 2);
  *p++ = ':';
  p = put_digits(p, seconds, 2);
  *p++ = '.';
  p = put_digits(p, fraction, resolution > 10 ? 2 : 0);
  buffer.size = static_cast<size_t>(p - buffer.data);
  *p = '\0';
  return buffer.view();
}

int cmptime(const TimeValue& a, const TimeValue& b) {
  if (a.sec != b.sec) return a.sec < b.sec ? -1 : 1;
  if (a.usec != b.usec) return a.usec < b.usec ? -1 : 1;
  return 0;
}

}  // namespace quorvex
