// NextByNumber gives each entry the value of the next entry with its number;
// next_by_number_plain is the same answer looked for ahead of each entry.
#include "util/nextbynumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorvex {
namespace {

using Entries = std::vector<std::pair<int32_t, int>>;

// The answers the table gives, taken in the order of the entries.
std::vector<int> answers(const Entries& entries) {
  NextByNumber<int> next;
  for (const auto& [number, value] : entries) next.add(number, value);
  next.finish();
  std::vector<int> got;
  for (size_t i = 0; i < entries.size(); ++i) got.push_back(next.take());
  return got;
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(NextByNumber, Table) {
  // want holds one answer per entry, 0 where no later entry has the number. The values in the
  // table start at 1, so an expected 0 can't be mistaken for a value.
  struct Case {
    const char* name;
    Entries entries;
    std::vector<int> want;
  };
  // Several numbers are picked for the bits they share: 65537 has the low 16 bits of 1, -1 and
  // -65536 have the same high 16 bits, and 7 + (1 << 20) agrees with 7 in the low 20 bits. Mixing
  // up such numbers would link the wrong entries.
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one entry", {{5, 10}}, {0}},
      {"the example", {{5, 10}, {7, 20}, {5, 30}}, {30, 0, 0}},
      {"a chain of one number", {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, {2, 3, 4, 0}},
      {"pairs that overlap", {{1, 1}, {2, 2}, {1, 3}, {2, 4}}, {3, 4, 0, 0}},
      {"pairs nested", {{1, 1}, {2, 2}, {2, 3}, {1, 4}}, {4, 3, 0, 0}},
      {"numbers downwards", {{3, 1}, {2, 2}, {1, 3}, {1, 4}, {2, 5}, {3, 6}}, {6, 5, 4, 0, 0, 0}},
      {"alike low halves, other high halves", {{1, 1}, {65537, 2}, {1, 3}, {65537, 4}}, {3, 4, 0, 0}},
      {"alike high halves, other low halves", {{65536, 1}, {65537, 2}, {65537, 3}, {65536, 4}}, {4, 3, 0, 0}},
      {"negative numbers", {{-1, 1}, {-65536, 2}, {-1, 3}, {65535, 4}, {-65536, 5}}, {3, 5, 0, 0, 0}},
      {"the limits", {{kMin, 1}, {kMax, 2}, {0, 3}, {kMax, 4}, {kMin, 5}, {0, 6}}, {5, 4, 6, 0, 0, 0}},
      {"numbers 2^20 apart", {{7, 1}, {7 + (1 << 20), 2}, {7, 3}, {7 + (1 << 20), 4}}, {3, 4, 0, 0}},
      {"either side of 2^20", {{(1 << 20) - 1, 1}, {1 << 20, 2}, {-1, 3}, {(1 << 20) - 1, 4}, {1 << 20, 5}, {-1, 6}},
       {4, 5, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(answers(c.entries), c.want) << c.name;
  // Holding the plain search to the same handwritten answers is what lets the next test use it as
  // its reference.
  for (const Case& c : cases) EXPECT_EQ(next_by_number_plain(c.entries), c.want) << c.name << ", plain";
}

// Entries of each kind of spread: numbers of one high half, or of many
// with a few entries each, of either kind or of both.
TEST(NextByNumber, HoldsToThePlainDefinition) {
  std::mt19937 gen(2026);
  const auto check = [&](const char* name, size_t count, auto number_of) {
    Entries entries;
    for (size_t i = 0; i < count; ++i) entries.push_back({number_of(i), static_cast<int>(i) + 1});
    EXPECT_TRUE(answers(entries) == next_by_number_plain(entries)) << name;
  };
  check("few numbers, repeated", 4000, [&](size_t) { return static_cast<int32_t>(gen() % 9) - 4; });
  check("numbers upwards in pairs", 4000, [](size_t i) { return static_cast<int32_t>(i / 2 + 1); });
  check("stop lines far behind", 4000, [](size_t i) { return static_cast<int32_t>(i < 2000 ? i : i - 2000); });
  check("one low half in every high half", 4000,
        [&](size_t) { return static_cast<int32_t>((gen() % 300) << 16 | 0x1234); });
  check("one high half, every low half", 4000, [&](size_t) { return static_cast<int32_t>(0x7FFF0000 | (gen() & 0xFFFF)); });
  check("a high half each, few repeats", 4000, [&](size_t i) {
    return static_cast<int32_t>(static_cast<uint32_t>(i % 65536) << 16 | (gen() % 3));
  });
  check("all negative", 4000, [&](size_t) { return -1 - static_cast<int32_t>(gen() % 500); });
  // The bits that tell whether a number came before are alike for all of
  // these, and for the number 5 of the table by number.
  check("alike in the low 20 bits", 4000, [&](size_t) {
    const uint32_t k = gen() % 40;
    return static_cast<int32_t>(k == 0 ? 5 : k << 20 | 5);
  });
  check("both kinds in turn", 4000, [&](size_t i) {
    const auto k = static_cast<int32_t>(gen() % 50);
    return i % 2 == 0 ? k : (k + 1) * -(1 << 20) + k;
  });
  check("bytes alike but one", 4000, [&](size_t) {
    const uint32_t shift = 8 * (gen() % 4);
    return static_cast<int32_t>(0x40302010u ^ (gen() % 3) << shift);
  });
  check("anything", 4000, [&](size_t) { return static_cast<int32_t>(gen() % 4000 * 1000003u); });
}

// Many entries: numbers upwards in pairs, of one high half and of many; one
// number outside the table's; and the two kinds in turn.
TEST(NextByNumber, ManyEntries) {
  constexpr int kCount = 1200000;
  const auto check = [](const char* name, auto number_of, auto want_of) {
    Entries entries;
    std::vector<int> want;
    for (int i = 0; i < kCount; ++i) {
      entries.push_back({number_of(i), i + 1});
      want.push_back(want_of(i));
    }
    EXPECT_TRUE(answers(entries) == want) << name;
  };
  const auto pairs = [](int i) { return i % 2 == 0 ? i + 2 : 0; };
  check("one high half", [](int i) { return i / 2; }, pairs);
  check("many high halves", [](int i) {
    const auto k = static_cast<uint32_t>(i / 2);
    return static_cast<int32_t>((k % 65536) << 16 | k / 65536);
  }, pairs);
  check("one group", [](int) { return kMin; }, [](int i) { return i + 1 < kCount ? i + 2 : 0; });
  check("in turn", [](int i) { return i % 2 == 0 ? 7 : -7; }, [](int i) { return i + 2 < kCount ? i + 3 : 0; });
}

// A value is asked for where it may be an answer: always where its number
// came before, and for numbers from 0 to 2^20 - 1 only there.
TEST(NextByNumber, ValueAskedWhereItMayBeAnAnswer) {
  const std::vector<int32_t> numbers = {1, 2, 1, (1 << 20) - 1, (1 << 20) - 1, 1, -3, 1 << 20, -3, 1 << 20, kMin, kMin};
  const std::vector<bool> wanted = {false, false, true, false, true, true, false, false, true, true, false, true};
  NextByNumber<int> next;
  for (size_t i = 0; i < numbers.size(); ++i) {
    bool asked = false;
    next.add(numbers[i], [&] {
      asked = true;
      return static_cast<int>(i) + 1;
    });
    if (numbers[i] >= 0 && numbers[i] < (1 << 20)) {
      EXPECT_EQ(asked, wanted[i]) << i;
    } else if (wanted[i]) {
      EXPECT_TRUE(asked) << i;
    }
  }
  next.finish();
  std::vector<int> got;
  for (size_t i = 0; i < numbers.size(); ++i) got.push_back(next.take());
  EXPECT_EQ(got, (std::vector<int>{3, 0, 6, 5, 0, 0, 9, 10, 0, 0, 12, 0}));
}

TEST(NextByNumber, TakenPastTheEnd) {
  NextByNumber<int> next;
  next.add(5, 10);
  next.add(5, 20);
  next.finish();
  EXPECT_EQ(next.take(), 20);
  EXPECT_EQ(next.take(), 0);
  EXPECT_EQ(next.take(), 0);  // more than were added
  NextByNumber<int> unfinished;
  EXPECT_EQ(unfinished.take(), 0);
}

}  // namespace
}  // namespace quorvex
