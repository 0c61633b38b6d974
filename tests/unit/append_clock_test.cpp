// append_clock prints four fields as "%1d:%02d:%02d.%02d" would, through a
// shortcut for the usual ten-character clock and the general path otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/timevalue.h"

namespace quorvex {
namespace {

TEST(AppendClock, PrintsLikeTheFormat) {
  struct Case {
    int64_t h, m, s, f;
    std::string want;
  };
  // A width of two is a minimum, not a limit: 5 prints as "05", 100 keeps its three digits, and -5
  // already fills both places as "-5". No field carries into the next, so 75 minutes stay 75.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, "0:00:00.00"},
      {1, 2, 3, 4, "1:02:03.04"},
      {9, 99, 99, 99, "9:99:99.99"},      // the last the shortcut takes
      {10, 0, 0, 0, "10:00:00.00"},       // hours of two digits
      {0, 75, 5, 150, "0:75:05.150"},     // hundredths above 99 keep their digits
      {-1, -5, -30, -7, "-1:-5:-30.-7"},  // the sign counts in the width
      {0, 0, 0, 100, "0:00:00.100"},
      {INT64_MIN, 0, 0, INT64_MAX, "-9223372036854775808:00:00.9223372036854775807"},
      {9, 9, 9, 9, "9:09:09.09"},
      {9, 10, 10, 10, "9:10:10.10"},
      {0, 100, 0, 0, "0:100:00.00"},
      {0, 0, 100, 0, "0:00:100.00"},
      {-1, 0, 0, 0, "-1:00:00.00"},
      {0, -1, 0, 0, "0:-1:00.00"},
      {0, 0, 0, -1, "0:00:00.-1"},
      {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN,
       "-9223372036854775808:-9223372036854775808:-9223372036854775808.-9223372036854775808"},  // the longest text
  };
  for (const Case& c : cases) {
    // The string starts with "x" to show that the clock is added after existing text and does not
    // replace it.
    std::string out = "x";
    append_clock(out, c.h, c.m, c.s, c.f);
    EXPECT_EQ(out, "x" + c.want) << c.h << " " << c.m << " " << c.s << " " << c.f;
  }
}

TEST(AppendClock, PutClockWritesTheSameText) {
  char buf[kClockText];
  // put_clock returns the end of what it wrote, so the text is taken from the two pointers and
  // needs no terminating NUL.
  EXPECT_EQ(std::string(buf, put_clock(buf, 1, 2, 3, 4)), "1:02:03.04");
  EXPECT_EQ(std::string(buf, put_clock(buf, 10, 2, 3, 4)), "10:02:03.04");
  EXPECT_EQ(std::string(buf, put_tenths(buf, 36005)), "1:00:00.50");
  // Division rounds towards zero, so each nonzero field carries its own minus: -36005 tenths split
  // into -1 hour, 0 minutes, 0 seconds and -50 hundredths.
  EXPECT_EQ(std::string(buf, put_tenths(buf, -36005)), "-1:00:00.-50");
  const char* end = put_clock(buf, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN);
  // INT64_MIN prints as 20 characters; four of them and three separators make 83, which must fill
  // kClockText exactly. A smaller buffer would be overrun.
  EXPECT_EQ(static_cast<size_t>(end - buf), kClockText);
}

TEST(AppendClock, TenthsSplitIntoTheFields) {
  // Tenths become hundredths by a factor of ten: 599 is 59 seconds and 9 tenths, "0:00:59.90", and
  // 600 carries into the minutes.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0:00:00.00"},     {123, "0:00:12.30"},          {36005, "1:00:00.50"},
      {359999, "9:59:59.90"}, {360000, "10:00:00.00"},      {-15, "0:00:-1.-50"},
      {-1, "0:00:00.-10"},    {9, "0:00:00.90"},            {599, "0:00:59.90"},
      {600, "0:01:00.00"},    {35999, "0:59:59.90"},
      {INT64_MAX, "256204778801521:33:00.70"}, {INT64_MIN, "-256204778801521:-33:00.-80"},
  };
  for (const auto& [tenths, want] : cases) {
    std::string out;
    append_tenths(out, tenths);
    EXPECT_EQ(out, want) << tenths;
  }
}

}  // namespace
}  // namespace quorvex
