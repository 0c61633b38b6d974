// put_clock prints four fields as "%1d:%02d:%02d.%02d" would, through a
// shortcut for the usual ten-character clock and the general path otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "util/timevalue.h"

namespace quorvex {
namespace {

TEST(PutClock, PrintsLikeTheFormat) {
  struct Case {
    int64_t h, m, s, f;
    std::string want;
  };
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
    char buf[kClockText];
    const std::string got(buf, put_clock(buf, c.h, c.m, c.s, c.f));
    EXPECT_EQ(got, c.want) << c.h << " " << c.m << " " << c.s << " " << c.f;
    char want[2 * kClockText];
    const int n = std::snprintf(want, sizeof want, "%1lld:%02lld:%02lld.%02lld", static_cast<long long>(c.h),
                                static_cast<long long>(c.m), static_cast<long long>(c.s), static_cast<long long>(c.f));
    EXPECT_EQ(got, std::string(want, static_cast<size_t>(n)));
  }
}

TEST(PutClock, TheLongestTextFillsItsRoom) {
  char buf[kClockText];
  const char* end = put_clock(buf, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN);
  EXPECT_EQ(static_cast<size_t>(end - buf), kClockText);
}

}  // namespace
}  // namespace quorvex
