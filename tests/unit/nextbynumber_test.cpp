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
  // The adds come first, then finish, then one take per entry in the same order. The order matters
  // because repeated takes of one number step through its entries: for {5, 10}, {7, 20}, {5, 30}
  // the first take(5) gives 30 and the second gives 0, as nothing with that number follows.
  NextByNumber<int> next;
  for (const auto& [number, value] : entries) next.add(number, value);
  next.finish();
  std::vector<int> got;
  for (const auto& entry : entries) got.push_back(next.take(entry.first));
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
// with a few entries each.
TEST(NextByNumber, HoldsToThePlainDefinition) {
  std::mt19937 gen(2026);
  // number_of is called once per entry in index order, and the values are i + 1, so 0 still means
  // that nothing follows.
  const auto check = [&](const char* name, size_t count, auto number_of) {
    Entries entries;
    for (size_t i = 0; i < count; ++i) entries.push_back({number_of(i), static_cast<int>(i) + 1});
    EXPECT_TRUE(answers(entries) == next_by_number_plain(entries)) << name;
  };
  check("few numbers, repeated", 4000, [&](size_t) { return static_cast<int32_t>(gen() % 9) - 4; });
  check("numbers upwards in pairs", 4000, [](size_t i) { return static_cast<int32_t>(i / 2 + 1); });
  // Each number comes back exactly 2000 entries later, the longest even distance 4000 entries
  // allow.
  check("stop lines far behind", 4000, [](size_t i) { return static_cast<int32_t>(i < 2000 ? i : i - 2000); });
  check("one low half in every high half", 4000,
        [&](size_t) { return static_cast<int32_t>((gen() % 300) << 16 | 0x1234); });
  check("one high half, every low half", 4000, [&](size_t) { return static_cast<int32_t>(0x7FFF0000 | (gen() & 0xFFFF)); });
  check("a high half each, few repeats", 4000, [&](size_t i) {
    return static_cast<int32_t>(static_cast<uint32_t>(i % 65536) << 16 | (gen() % 3));
  });
  // The product reaches 3999 * 1000003 = 3999011997, which is above kMax, so the cast turns the
  // larger ones into negative numbers.
  check("anything", 4000, [&](size_t) { return static_cast<int32_t>(gen() % 4000 * 1000003u); });
}

// More entries than two blocks hold, of one high half and of many.
TEST(NextByNumber, ManyEntries) {
  for (const bool spread : {false, true}) {
    Entries entries;
    for (int i = 0; i < 1200000; ++i) {
      const auto k = static_cast<uint32_t>(i / 2);
      // With spread, the two halves of k trade places: k = 65538 becomes 2 << 16 | 1. Different k
      // still give different numbers, so each number occurs exactly twice, in neighbouring
      // entries.
      entries.push_back({static_cast<int32_t>(spread ? (k % 65536) << 16 | k / 65536 : k), i});
    }
    std::vector<int> want;
    // An even entry is answered by the value of its neighbour, i + 1; an odd one is the last with
    // its number.
    for (int i = 0; i < 1200000; ++i) want.push_back(i % 2 == 0 ? i + 1 : 0);
    EXPECT_TRUE(answers(entries) == want) << spread;
  }
}

TEST(NextByNumber, SeenIsNeverWrongToSayNo) {
  NextByNumber<int> next;
  EXPECT_FALSE(next.seen(1));
  next.add(1, 10);
  EXPECT_TRUE(next.seen(1));
  EXPECT_FALSE(next.seen(2));
  EXPECT_FALSE(next.seen(-1));
  // -1 has the same low 20 bits as (1 << 20) - 1, yet that number must still be reported as not
  // seen below.
  next.add(-1, 20);
  EXPECT_TRUE(next.seen(-1));
  // Where scripts count, the answer is exact.
  for (const int32_t n : {0, 2, 1000, (1 << 20) - 1}) EXPECT_FALSE(next.seen(n)) << n;
  next.add(kMin, 30);
  EXPECT_TRUE(next.seen(kMin));
  std::mt19937 gen(7);
  std::vector<int32_t> added;
  for (int i = 0; i < 5000; ++i) {
    const auto n = static_cast<int32_t>(gen());
    next.add(n, i);
    added.push_back(n);
  }
  // Only yes is checked here: a number that was added must never be denied, while a yes for one
  // that wasn't is left open.
  for (int32_t n : added) EXPECT_TRUE(next.seen(n));
}

TEST(NextByNumber, TakenOutOfTurnOrPastTheEnd) {
  NextByNumber<int> next;
  next.add(5, 10);
  next.add(5, 20);
  next.finish();
  // A take for a number that was never added must not use up an answer: the take(5) after it still
  // gets 20.
  EXPECT_EQ(next.take(1 << 20), 0);  // nothing in its high half
  EXPECT_EQ(next.take(5), 20);
  EXPECT_EQ(next.take(5), 0);
  EXPECT_EQ(next.take(5), 0);  // more than were added
  EXPECT_EQ(next.take(7), 0);  // its high half is used up
  // Without add or finish, take must still answer 0.
  NextByNumber<int> unfinished;
  EXPECT_EQ(unfinished.take(1), 0);
}

}  // namespace
}  // namespace quorvex
