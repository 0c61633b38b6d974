// Time values: parsing time text at a resolution, printing it, ordering.
//
// The usual shapes (a ten-character "H:MM:SS.FF" at hundredths, clock fields
// in range) are handled inline here; every other input goes to the general
// routines in timevalue.cpp, which give the same results for the usual ones.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "util/text.h"
#include "util/words.h"

namespace quorvex {

struct TimeValue {
  uint32_t sec = 0;   // whole seconds
  uint32_t usec = 0;  // microseconds within the second
};

// Printed times, at most this long: "%lld" of the int64 minimum for each of
// the four fields and the three separators.
inline constexpr size_t kClockText = 4 * 20 + 3;

struct TimeText {
  char data[48];
  size_t size = 0;
  std::string_view view() const { return {data, size}; }
};

namespace detail {

int strtotime_general(std::string_view text, TimeValue& time, int64_t resolution);
char* put_clock_general(char* dst, int64_t hours, int64_t minutes, int64_t seconds, int64_t hundredths);

// Two digits of a value below 100.
inline char* put2(char* p, uint32_t v) {
  std::memcpy(p, kDigitPairs + 2 * v, 2);
  return p + 2;
}

// "H:MM:SS.FF" for fields that fit it (hours below 10, the rest below 100).
[[gnu::always_inline]] inline char* put_short_clock(char* p, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t hundredths) {
  p[0] = static_cast<char>('0' + hours);
  p[1] = ':';
  put2(p + 2, minutes);
  p[4] = ':';
  put2(p + 5, seconds);
  p[7] = '.';
  put2(p + 8, hundredths);
  return p + 10;
}

// The same for a count of seconds below ten hours and its hundredths.
[[gnu::always_inline]] inline char* put_short_seconds(char* p, uint32_t seconds, uint32_t hundredths) {
  const uint32_t minutes = seconds / 60;
  return put_short_clock(p, minutes / 60, minutes % 60, seconds - minutes * 60, hundredths);
}

}  // namespace detail

// Parses "H:M:S.F" (any single non-digit separates the fields) at
// `resolution` units per second. Returns 0 for a complete time, 1 for a text
// without the four fields, 2 for a fraction not below the resolution. On
// failure `time` keeps what the part of the text read so far gave: usec is 0,
// sec the sum of the fields read (unchanged when the text has no leading
// digit). Resolutions of any size are computed without overflow.
inline int strtotime(std::string_view text, TimeValue& time, int64_t resolution) {
  // D?DD?DD?DD, then the end or a non-digit: two words tell the classes.
  if (resolution == 100 && text.size() >= 10) {
    const uint64_t a = detail::load8(text.data());      // bytes 0-7
    const uint64_t b = detail::load8(text.data() + 2);  // bytes 2-9
    if (detail::nondigits(a) == 0x8000008000008000u && (detail::nondigits(b) >> 48) == 0 &&
        (text.size() == 10 || !is_digit(text[10]))) {
      const uint64_t pa = detail::digit_pairs(a), pb = detail::digit_pairs(b);
      const auto at = [](uint64_t w, int i) { return static_cast<uint32_t>((w >> (8 * i)) & 0xFF); };
      time.sec = (at(a, 0) & 0x0F) * 3600u + at(pa, 2) * 60u + at(pa, 5);
      time.usec = at(pb, 6) * 10000u;
      return 0;
    }
  }
  return detail::strtotime_general(text, time, resolution);
}

// Prints `time` as "H:MM:SS.FF" at `resolution`: two fraction digits at
// least above resolution 10, none padded at 10 and below. Returns the text,
// which lives in `buffer`.
std::string_view timetostr(const TimeValue& time, TimeText& buffer, int64_t resolution);

// Writes the four fields as "%1d:%02d:%02d.%02d" would print them (a sign
// counts in a field's width; wider values keep all their digits) at `dst`,
// which has room for kClockText bytes; returns the end of the text. The
// usual clock (hours below 10, the rest below 100) is printed inline: every
// event line prints two.
inline char* put_clock(char* dst, int64_t hours, int64_t minutes, int64_t seconds, int64_t hundredths) {
  if (static_cast<uint64_t>(hours) < 10 && static_cast<uint64_t>(minutes) < 100 &&
      static_cast<uint64_t>(seconds) < 100 && static_cast<uint64_t>(hundredths) < 100)
    return detail::put_short_clock(dst, static_cast<uint32_t>(hours), static_cast<uint32_t>(minutes),
                                   static_cast<uint32_t>(seconds), static_cast<uint32_t>(hundredths));
  return detail::put_clock_general(dst, hours, minutes, seconds, hundredths);
}

// -1, 0 or 1 as a is earlier than, equal to or later than b.
constexpr int cmptime(const TimeValue& a, const TimeValue& b) {
  if (a.sec != b.sec) return a.sec < b.sec ? -1 : 1;
  if (a.usec != b.usec) return a.usec < b.usec ? -1 : 1;
  return 0;
}

}  // namespace quorvex
