#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/instream.h"

namespace quorvex {
namespace {

std::vector<std::string> all_lines(std::string_view input, int32_t limit = kLineLimit) {
  InStream in = InStream::from_memory(input);
  std::vector<std::string> lines;
  std::string lin;
  while (qfgets(lin, limit, in)) lines.push_back(lin);
  return lines;
}

TEST(Qfgets, LineEnds) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\n\rc\r", {"a\n", "b\n", "\n", "c\n"}},  // LF then CR is two line ends
      {"x\r\r\n", {"x\n", "\n"}},
      {"last", {"last"}},
      {"", {}},
      {"\n\n", {"\n", "\n"}},
      {std::string("a\0b\nc", 5), {"a", "c"}},  // a NUL ends the line's text; the rest is consumed
      {"\x1a\xff\n", {"\x1a\xff\n"}},           // bytes are stored unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(all_lines(c.input), c.lines) << testing::PrintToString(c.input);
}

TEST(Qfgets, LongLinesComeInPiecesOfTheLimit) {
  const std::string body(kLineLimit, 'x');
  EXPECT_EQ(all_lines(body + "\n"), (std::vector<std::string>{body, "\n"}));
  EXPECT_EQ(all_lines(body.substr(1) + "\r\n"), (std::vector<std::string>{body.substr(1) + "\n"}));
  EXPECT_EQ(all_lines("abcdefg", 3), (std::vector<std::string>{"abc", "def", "g"}));
  // A CR at the end of a piece is still taken with its LF.
  EXPECT_EQ(all_lines("ab\r\ncd", 3), (std::vector<std::string>{"ab\n", "cd"}));
}

TEST(Qfgets, EndOfInputLeavesBufferAlone) {
  InStream in = InStream::from_memory("");
  std::string lin = "keep";
  EXPECT_FALSE(qfgets(lin, kLineLimit, in));
  EXPECT_EQ(lin, "keep");
}

TEST(Qfgets, LimitBelowOneStillProgresses) { EXPECT_EQ(all_lines("ab", 0), (std::vector<std::string>{"a", "b"})); }

TEST(Qfgets, ReadsAcrossStreamBuffers) {
  // Longer than one file chunk, with a CR LF split over the boundary.
  std::string big(300000, 'y');
  big[(1 << 18) - 1] = '\r';
  big[1 << 18] = '\n';
  const auto lines = all_lines(big, 1 << 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), size_t{1 << 18});
  EXPECT_EQ(lines[1].size(), big.size() - (1 << 18) - 1);
}

TEST(Tstrip, TrimsBothEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" \t ab c \r\n", "ab c"}, {" \v\f ", ""}, {"", ""}, {"x", "x"}, {"\xa0x\xa0", "\xa0x\xa0"}};
  for (const auto& [in, want] : cases) {
    std::string s = in;
    EXPECT_EQ(tstrip(s), want);
    EXPECT_EQ(tstrip(std::string_view(in)), want);
  }
}

TEST(Stripspc, RemovesAllWhiteSpace) {
  std::string s = " a b\tc\n";
  EXPECT_EQ(stripspc(s), "abc");
  std::string e;
  EXPECT_EQ(stripspc(e), "");
}

TEST(Nextnonspc, StepsToNextWord) {
  const std::string_view t = "E  0:00:01.00 x";
  EXPECT_EQ(nextnonspc(t, 0), 3u);
  EXPECT_EQ(nextnonspc(t, 1), 3u);  // from white space: straight to the next word
  EXPECT_EQ(nextnonspc(t, 14), t.size());
  EXPECT_EQ(nextnonspc("", 0), 0u);
}

TEST(Strpos, FindsFirstOccurrence) {
  struct Case {
    std::string_view pattern, text;
    bool caseblind;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"sync", "\\Sync now", true, 1}, {"sync", "\\Sync now", false, -1}, {"ab", "aab", false, 1},
      {"bc", "abc", false, 1},         {"", "abc", false, 0},            {"", "", false, 0},
      {"a", "", false, -1},            {"abc", "ab", false, -1},         {"\\", "a\\b", true, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(strpos(c.pattern, c.text, c.caseblind), c.want) << c.pattern << " in " << c.text;
}

TEST(Stricmp, IgnoresAsciiCaseOnly) {
  EXPECT_EQ(stricmp("Default", "DEFAULT"), 0);
  EXPECT_LT(stricmp("abc", "abd"), 0);
  EXPECT_GT(stricmp("abcd", "ABC"), 0);
  EXPECT_NE(stricmp("\xe4", "\xc4"), 0);  // bytes above 127 are not letters
}

TEST(Numbers, ConvertLikeTheCLibraryButSaturate) {
  struct Case {
    std::string_view text;
    int64_t want64;
    int32_t want32;
  };
  const std::vector<Case> cases = {
      {"42", 42, 42},
      {"  -17x", -17, -17},
      {"+5", 5, 5},
      {"x5", 0, 0},
      {"-", 0, 0},
      {"", 0, 0},
      {"2147483648", 2147483648LL, 2147483647},
      {"-2147483649", -2147483649LL, -2147483647 - 1},
      {"9999999999999999999999999999999999999999", INT64_MAX, INT32_MAX},
      {"-9223372036854775808", INT64_MIN, INT32_MIN},
      {"-99999999999999999999", INT64_MIN, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(atoll(c.text), c.want64) << c.text;
    EXPECT_EQ(atoi(c.text), c.want32) << c.text;
    EXPECT_EQ(atol(c.text), c.want32) << c.text;
  }
  const NumberScan s = scan_number("ab 12cd", 2);
  EXPECT_TRUE(s.digits);
  EXPECT_EQ(s.end, 5u);
  EXPECT_FALSE(scan_number("ab", 0).digits);
}

TEST(AppendDec, MatchesZeroPaddedPrintf) {
  const std::vector<std::tuple<int64_t, int, std::string>> cases = {
      {5, 2, "05"},   {-5, 2, "-5"}, {-5, 3, "-05"}, {123, 2, "123"},
      {0, 0, "0"},    {0, 2, "00"},  {INT64_MIN, 0, "-9223372036854775808"},
  };
  for (const auto& [v, w, want] : cases) {
    std::string s;
    append_dec(s, v, w);
    EXPECT_EQ(s, want);
  }
}

}  // namespace
}  // namespace quorvex
