// The scanning shortcuts held to the definitions they stand for:
// scan_number's eight-byte read to scan_number_general, nextnonspc's
// shortcut at a blank to nextnonspc_plain.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "util/text.h"

namespace quorvex {
namespace {

void expect_same_scan(std::string_view text, size_t pos) {
  // Both scans start at the same place, and all three results must agree, digits included. The
  // checks do not stop at the first difference, so one failure shows every field that is off.
  const NumberScan fast = scan_number(text, pos), plain = detail::scan_number_general(text, pos);
  EXPECT_EQ(fast.value, plain.value) << text << " at " << pos;
  EXPECT_EQ(fast.end, plain.end) << text << " at " << pos;
  EXPECT_EQ(fast.digits, plain.digits) << text << " at " << pos;
}

// Fixed results hold both scans to known values; comparing them with each other alone would miss a
// fault they share.
TEST(ScanModel, NumbersTable) {
  struct Case {
    const char* name;
    std::string_view text;
    size_t pos;
    int64_t value;
    // An index into the whole text, not a length: 1161 scanned from 3 in "12 1161.84 x" ends at 7.
    size_t end;
  };
  const std::vector<Case> cases = {
      {"one digit, then a blank", "7 18.93 text", 0, 7, 1},
      {"four digits, the most of the short conversion", "9999 18.93", 0, 9999, 4},
      {"five digits, the fewest of the long one", "99999 18.93", 0, 99999, 5},
      {"seven digits fill the word but one", "9786981 x", 0, 9786981, 7},
      {"eight digits: the word is all digits", "97869812 x", 0, 97869812, 8},
      {"the seconds of a time", "12 1161.84 x", 3, 1161, 7},
      {"the hundredths at the end of a line", "12 1161.84", 8, 84, 10},
      {"a high byte after the digits", "123\xb0xxxxx", 0, 123, 3},
      {"a byte just above '9'", "45:67:89.0", 0, 45, 2},
      {"a byte just below '0'", "45/67/89.0", 3, 67, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scan_number(c.text, c.pos).value, c.value) << c.name;
    EXPECT_EQ(scan_number(c.text, c.pos).end, c.end) << c.name;
    expect_same_scan(c.text, c.pos);
  }
}

// Digit runs of every length at every place of texts of every length up to
// past a word, beside every kind of byte.
TEST(ScanModel, NumbersHoldToTheGeneralScan) {
  // The NUL is added as a char because inside the literal it would end the string. '/' and ':' are
  // the direct neighbours of '0' and '9', where a range check off by one would show.
  const std::string others = std::string(" .:/\xb0\xff\x7f") + '\0' + "a-+";
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 gen(15);
  for (size_t size = 0; size <= 20; ++size)
    for (int round = 0; round < 400; ++round) {
      std::string text(size, '0');
      for (char& c : text) c = gen() % 3 != 0 ? static_cast<char>('0' + gen() % 10) : others[gen() % others.size()];
      // The last start, size + 1, lies beyond the end of the text; the two scans must agree there
      // as well.
      for (size_t pos = 0; pos <= size + 1; ++pos) expect_same_scan(text, pos);
    }
}

TEST(ScanModel, NextNonSpaceHoldsToThePlainDefinition) {
  const std::vector<std::string_view> texts = {"", " ", "a", "1 2", "12  3.5 x", "1\t2", " \tx", "ab \n", "x  "};
  for (std::string_view text : texts)
    for (size_t pos = 0; pos <= text.size() + 1; ++pos)
      EXPECT_EQ(nextnonspc(text, pos), nextnonspc_plain(text, pos)) << "'" << text << "' at " << pos;
  // Blanks and other white space fill most of the alphabet, so runs of mixed white space are
  // common.
  const std::string alphabet = "ab \t\v\x0c\r.1";
  std::mt19937 gen(16);
  for (int round = 0; round < 20000; ++round) {
    std::string text(gen() % 24, ' ');
    for (char& c : text) c = alphabet[gen() % alphabet.size()];
    // Stops the test at the first difference, since a single fault could otherwise print thousands
    // of failures.
    for (size_t pos = 0; pos <= text.size(); ++pos)
      ASSERT_EQ(nextnonspc(text, pos), nextnonspc_plain(text, pos)) << "'" << text << "' at " << pos;
  }
}

}  // namespace
}  // namespace quorvex
