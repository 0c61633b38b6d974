// Time values: parsing time text at a resolution, printing it, ordering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

struct TimeValue {
  uint32_t sec = 0;   // whole seconds
  uint32_t usec = 0;  // microseconds within the second
};

// Parses "H:M:S.F" (any single non-digit separates the fields) at
// `resolution` units per second. Returns 0 for a complete time, 1 for a text
// without the four fields, 2 for a fraction not below the resolution. On
// failure `time` keeps what the part of the text read so far gave: usec is 0,
// sec the sum of the fields read (unchanged when the text has no leading
// digit). Resolutions of any size are computed without overflow.
int strtotime(std::string_view text, TimeValue& time, int64_t resolution);

// Prints `time` as "H:MM:SS.FF" at `resolution`: two fraction digits at
// least above resolution 10, none padded at 10 and below. Returns the text,
// which lives in `buffer`.
struct TimeText {
  char data[48];
  size_t size = 0;
  std::string_view view() const { return {data, size}; }
};
std::string_view timetostr(const TimeValue& time, TimeText& buffer, int64_t resolution);

// Appends a count of tenths of a second as "H:MM:SS.FF": the fields
// truncate toward zero, the hundredths are the tenths times ten.
void append_tenths(std::string& out, int64_t tenths);

// Appends the four fields as "%1d:%02d:%02d.%02d" would print them (a sign
// counts in a field's width; wider values keep all their digits).
void append_clock(std::string& out, int64_t hours, int64_t minutes, int64_t seconds, int64_t hundredths);

// -1, 0 or 1 as a is earlier than, equal to or later than b.
int cmptime(const TimeValue& a, const TimeValue& b);

}  // namespace quorvex
