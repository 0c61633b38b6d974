// The Scanner reads as sscanf does, on the patterns the readers use.
#include "util/scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/scan_model.h"

namespace quorvex {
namespace {

TEST(Scanner, Table) {
  struct Case {
    const char* text;
    int fields;  // of "%d ( %d %d %d )"
  };
  const std::vector<Case> cases = {
      {"1 ( 2 3 4 )", 4}, {"1(2 3 4)", 4}, {" -1 (+2 3 4", 4}, {"1 [ 2 3 4 )", 1}, {"", 0},
      {"x", 0},           {"1 (", 1},      {"1 ( - 2", 1},     {"1 ( 2 3x 4", 3},   {"1\t(\n2 3 4", 4},
  };
  for (const Case& c : cases) {
    int32_t v[4] = {};
    EXPECT_EQ(Scanner(c.text).num(v[0]).blank().lit('(').blank().num(v[1]).blank().num(v[2]).blank().num(v[3]).fields(),
              c.fields)
        << c.text;
    EXPECT_EQ(test_support::scanner_against_sscanf(c.text), "") << c.text;
  }
}

TEST(Scanner, HoldsToSscanf) {
  // Short numbers, signs, the patterns' literals, white space of each kind
  // and bytes above 127.
  const std::vector<std::string> pieces = {"0", "7", "42", "123456", "-", "+", "-3", " ", "  ", "\t", "\n", "\v", "\f",
                                           "\r", "(", ")", ",", ".", "x", "ab", "\xb0", "5.5", ",,", "( ", " )"};
  std::mt19937 gen(55);
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    for (int k = static_cast<int>(gen() % 9); k > 0; --k) text += pieces[gen() % pieces.size()];
    if (test_support::has_long_number(text)) continue;
    ASSERT_EQ(test_support::scanner_against_sscanf(text), "") << "'" << text << "'";
  }
}

}  // namespace
}  // namespace quorvex
