// strpos finds the places a case-blind match may start sixteen bytes at a
// time; strpos_plain tries every place. The two must agree on every text.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain.h"
#include "util/text.h"

namespace quorvex {
namespace {

using test_support::strpos_plain;

TEST(StrposModel, Table) {
  struct Case {
    const char* name;
    std::string_view pattern, text;
    bool caseblind;
    int32_t want;
  };
  const std::string long_text = std::string(40, 'x') + "SyNc" + std::string(3, 'y');
  const std::vector<Case> cases = {
      {"an empty pattern", "", "abc", true, 0},
      {"an empty text", "a", "", true, -1},
      {"a pattern longer than the text", "abcd", "abc", true, -1},
      {"the whole text", "sync", "SYNC", true, 0},
      {"other case, exact search", "sync", "SYNC", false, -1},
      {"the first of two", "set", "xSetxset", true, 1},
      {"a start that fails, then a match", "sync", "synsync", true, 3},
      {"in the sixteenth place", "ab", "...............AB", true, 15},
      {"across the first block", "sync", "..............sync", true, 14},
      {"in the last block", "sync", long_text, true, 40},
      {"at the very end", "yyy", long_text, true, 44},
      {"past the end: never", "yyyy", long_text, true, -1},
      {"a non-letter first", "\\p", "a\\b\\P", true, 3},
      {"letters beside @ and [", "a", "@[`{A", true, 4},
      {"high bytes are no letters", "\xe9", "\xc9\xe9", true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strpos(c.pattern, c.text, c.caseblind), c.want) << c.name;
    EXPECT_EQ(strpos_plain(c.pattern, c.text, c.caseblind), c.want) << c.name << ", plain";
  }
}

// Texts of every length up to past two blocks, over a few letters in both
// cases, so that starts that fail and matches near the block edges are common.
TEST(StrposModel, HoldsToThePlainDefinition) {
  std::mt19937 gen(15);
  const std::string alphabet = "sSyYnNcC eEtT\\";
  const std::vector<std::string> patterns = {"sync", "set", "s", "Sy", "nc\\", "SYNCSYNCSYNCSYNCS"};
  for (int round = 0; round < 20000; ++round) {
    std::string text(gen() % 40, ' ');
    for (char& c : text) c = alphabet[gen() % alphabet.size()];
    for (const std::string& pattern : patterns)
      for (const bool caseblind : {true, false})
        ASSERT_EQ(strpos(pattern, text, caseblind), strpos_plain(pattern, text, caseblind))
            << pattern << " in " << text << (caseblind ? ", case-blind" : "");
  }
}

}  // namespace
}  // namespace quorvex
