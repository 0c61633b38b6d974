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
  const std::vector<Case> cases = {
      {0, 0, 0, 0, "0:00:00.00"},
      {1, 2, 3, 4, "1:02:03.04"},
      {9, 99, 99, 99, "9:99:99.99"},      // the last the shortcut takes
      {10, 0, 0, 0, "10:00:00.00"},       // hours of two digits
      {0, 75, 5, 150, "0:75:05.150"},     // hundredths above 99 keep their digits
      {-1, -5, -30, -7, "-1:-5:-30.-7"},  // the sign counts in the width
      {0, 0, 0, 100, "0:00:00.100"},
      {INT64_MIN, 0, 0, INT64_MAX, "-9223372036854775808:00:00.9223372036854775807"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_clock(out, c.h, c.m, c.s, c.f);
    EXPECT_EQ(out, "x" + c.want) << c.h << " " << c.m << " " << c.s << " " << c.f;
  }
}

TEST(AppendClock, TenthsSplitIntoTheFields) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0:00:00.00"},     {123, "0:00:12.30"},          {36005, "1:00:00.50"},
      {359999, "9:59:59.90"}, {360000, "10:00:00.00"},      {-15, "0:00:-1.-50"},
  };
  for (const auto& [tenths, want] : cases) {
    std::string out;
    append_tenths(out, tenths);
    EXPECT_EQ(out, want) << tenths;
  }
}

}  // namespace
}  // namespace quorvex
