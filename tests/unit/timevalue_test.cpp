#include "util/timevalue.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvex {
namespace {

TEST(Strtotime, ParsesAndReportsFaults) {
  struct Case {
    std::string_view text;
    int64_t resolution;
    int result;
    uint32_t sec, usec;
  };
  constexpr uint32_t kBefore = 777;  // what the record held before the call
  const std::vector<Case> cases = {
      {"0:01:02.50", 100, 0, 62, 500000},
      {"  1:2:3.4", 100, 0, 3723, 40000},
      {"1.2.3.4", 100, 0, 3723, 40000},
      {"1 2 3 4", 100, 0, 3723, 40000},
      {"1:02:03,04", 100, 0, 3723, 40000},
      {"1:02:03", 100, 1, 3723, 0},
      {"1:02:03.", 100, 1, 3723, 0},
      {"1:02", 100, 1, 3720, 0},
      {"1::02:03.00", 100, 1, 3600, 0},
      {"1: 02:03.00", 100, 1, 3600, 0},
      {"x1:00:00.00", 100, 1, kBefore, 0},
      {"", 100, 1, kBefore, 0},
      {"1:02:03.100", 100, 2, 3723, 0},
      {"1:02:03.-5", 100, 2, 3723, 0},
      {"1:02:03. 5", 100, 0, 3723, 50000},
      {"1:02:03.x", 100, 0, 3723, 0},
      {"0:00:01.23 0:00:02.00", 100, 0, 1, 230000},
      {"1:75:80.00", 100, 0, 8180, 0},
      {"0:00:01.5", 1000, 0, 1, 5000},
      {"0:00:01.123", 1000, 0, 1, 123000},
      {"0:00:01.5", 10, 0, 1, 500000},
      {"0:00:01.00", 0, 2, 1, 0},
      // The ten-character shape read at once at hundredths, and its edges.
      {"9:59:59.99", 100, 0, 35999, 990000},
      {"0:00:00.00", 100, 0, 0, 0},
      {"1a02b03c45", 100, 0, 3723, 450000},
      {"1\xff" "02\x80" "03\xb0" "45", 100, 0, 3723, 450000},
      {"1:02:03.45,x", 100, 0, 3723, 450000},
      {"0:00:00.001", 100, 0, 0, 10000},        // a third fraction digit
      {"0:00:00.100", 100, 2, 0, 0},
      {"12:00:00.00", 100, 0, 43200, 0},        // hours of two digits
      {" 1:02:03.45", 100, 0, 3723, 450000},    // a blank first
      {"1:2:03.45xx", 100, 0, 3723, 450000},    // one-digit minutes
      {"1:02:03:45", 100, 0, 3723, 450000},
      {"1:02:03.4", 100, 0, 3723, 40000},       // nine characters
      {"1:02:03.45", 1000, 0, 3723, 45000},     // the shape at another resolution
      {"1:02:03.45", 10, 2, 3723, 0},
      // The usual fields with other fractions, and two-digit hours.
      {"0:59:59.999", 1000, 0, 3599, 999000},
      {"12:00:00.5", 10, 0, 43200, 500000},
      {"99:59:59.99", 100, 0, 359999, 990000},
      {"12:00:00", 100, 1, 43200, 0},
      {"12:00:00.", 100, 1, 43200, 0},
      {"1:02:03.", 100, 1, 3723, 0},
      {"1:02:03. -5", 100, 2, 3723, 0},
      {"1:02:03.1234567", 10000000, 0, 3723, 123457},
      {"1:02:03.0000001", 10000000, 0, 3723, 0},
      {"1:02:03.1", 3, 0, 3723, 333333},        // no power of ten: rounded division
      {"1:02:03.2", 3, 0, 3723, 666667},
      {"1:02:03.999999", 1000000, 0, 3723, 999999},
      {"1:02:03.0", 1, 0, 3723, 0},
      {"123:00:00.00", 100, 0, 442800, 0},      // three-digit hours: field by field
      // Wide resolutions and huge fields stay defined.
      {"0:00:01.12345", 100000, 0, 1, 123450},
      {"0:00:01.999999999999999999", 1000000000000000000, 0, 1, 999999},  // never rounds into the next second
      // Fields are 32-bit longs: an hour count past the limit stops there.
      {"99999999999999999999:0:0.0", 100, 0, uint32_t{INT32_MAX} * 3600u, 0},
      {"4294967296:00:00.00", 100, 0, uint32_t{INT32_MAX} * 3600u, 0},
      {"0:0:4294967296.00", 100, 0, uint32_t{INT32_MAX}, 0},
  };
  for (const auto& c : cases) {
    TimeValue t{kBefore, 12345};
    EXPECT_EQ(strtotime(c.text, t, c.resolution), c.result) << c.text;
    EXPECT_EQ(t.sec, c.sec) << c.text;
    EXPECT_EQ(t.usec, c.usec) << c.text;
  }
}

TEST(Timetostr, PrintsAtResolution) {
  struct Case {
    TimeValue t;
    int64_t resolution;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {{3723, 450000}, 100, "1:02:03.45"}, {{3723, 450000}, 10, "1:02:03.4"},
      {{3723, 450000}, 1000, "1:02:03.450"}, {{59, 999999}, 100, "0:00:59.99"},
      {{360000, 0}, 100, "100:00:00.00"},  {{62, 500000}, 100, "0:01:02.50"},
      {{0, 0}, 100, "0:00:00.00"},         {{UINT32_MAX, UINT32_MAX}, 100, "1193046:28:15.429496"},
      // Hundredths below ten hours are printed inline; the rounding is the
      // general one (a half unit of the resolution, in microseconds).
      {{35999, 999999}, 100, "9:59:59.99"}, {{36000, 0}, 100, "10:00:00.00"},
      {{0, 5000}, 100, "0:00:00.00"},       {{0, 10000}, 100, "0:00:00.01"},
      {{0, 9999}, 100, "0:00:00.00"},       {{1, 1000000}, 100, "0:00:01.100"},
      {{35999, 4294967295u}, 100, "9:59:59.429496"},
  };
  for (const auto& c : cases) {
    TimeText buf;
    EXPECT_EQ(timetostr(c.t, buf, c.resolution), c.want);
  }
}

// Every time typed "H:MM:SS.FF" with minutes and seconds below 60 parses
// at hundredths and prints back exactly as typed (the fast forms of both).
TEST(Timetostr, EveryUsualTimePrintsBackAsTyped) {
  char typed[] = "0:00:00.00";
  TimeValue value;
  TimeText printed;
  size_t differ = 0;
  for (int h = 0; h < 10; ++h)
    for (int m = 0; m < 60; ++m)
      for (int s = 0; s < 60; ++s)
        for (int f = 0; f < 100; ++f) {
          const int fields[] = {h, m / 10, m % 10, s / 10, s % 10, f / 10, f % 10};
          const size_t at[] = {0, 2, 3, 5, 6, 8, 9};
          for (size_t k = 0; k < 7; ++k) typed[at[k]] = static_cast<char>('0' + fields[k]);
          const bool parsed = strtotime(typed, value, 100) == 0;
          if (!parsed || timetostr(value, printed, 100) != std::string_view(typed)) ++differ;
        }
  EXPECT_EQ(differ, 0u);
}

TEST(Cmptime, OrdersBySecondsThenMicroseconds) {
  EXPECT_EQ(cmptime({5, 0}, {4, 999999}), 1);
  EXPECT_EQ(cmptime({4, 999999}, {5, 0}), -1);
  EXPECT_EQ(cmptime({7, 3}, {7, 3}), 0);
  EXPECT_EQ(cmptime({0, 1}, {0, 2}), -1);
}

}  // namespace
}  // namespace quorvex
