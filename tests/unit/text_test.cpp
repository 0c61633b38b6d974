#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/instream.h"
#include "support/lines.h"

namespace quorvex {
namespace {

using test_support::qfgets;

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

TEST(Tstrip, LineEndAndUntouchedLines) {
  // A line whose only blank end is the line end, a line end after blanks,
  // and lines of one byte: the shortcut and the general trim agree.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc\n", "abc"}, {"abc \n", "abc"}, {" abc\n", "abc"}, {"\n", ""},       {"a\n\n", "a"},
      {"a\n", "a"},     {"\na", "a"},      {"a\r", "a"},      {"\x01\n", "\x01"}, {"ab\n \n", "ab"},
      // Long blank runs go eight bytes at a time, up to a byte that is not blank.
      {std::string(17, ' ') + "x" + std::string(23, '\t'), "x"},
      {std::string(16, ' ') + "\x01" + std::string(16, ' '), "\x01"},
      {" \t\n\v\f\r  " "\x1f" "        ", "\x1f"},
      {std::string(40, ' '), ""},
      {"ab        cd\r\r\r\r\r\r\r\r", "ab        cd"},
  };
  for (const auto& [in, want] : cases) {
    std::string s = in;
    EXPECT_EQ(tstrip(s), want) << testing::PrintToString(in);
    EXPECT_EQ(tstrip(std::string_view(in)), want) << testing::PrintToString(in);
  }
  // Nothing to cut: the string keeps its bytes and its storage.
  std::string s = "0:00:01.00,0:00:02.00,Hello";
  s.reserve(100);
  const char* before = s.data();
  const size_t capacity = s.capacity();
  EXPECT_EQ(&tstrip(s), &s);
  EXPECT_EQ(s, "0:00:01.00,0:00:02.00,Hello");
  EXPECT_EQ(s.data(), before);
  EXPECT_EQ(s.capacity(), capacity);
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

TEST(SkipWord, EightByteStepsAndControlBytes) {
  struct Case {
    std::string_view text;
    size_t pos, word_end, next;
  };
  const std::vector<Case> cases = {
      {"abcdefgh ijk", 0, 8, 9},            // white space right after a full step
      {"abcdefg hijklmno", 0, 7, 8},        // in the last byte of a step
      {"abcdefghijklmnopq r", 0, 17, 18},   // after two steps, in the tail
      {"a\x01" "b\x1f\x0e\x08" "cdefgh\x7f\x80 x", 0, 14, 15},  // bytes below ' ' that are not blanks
      {"abcdefghij\tk", 3, 10, 11},         // a tab
      {"abcdefghijk\v\f\r\n\t      x", 0, 11, 22},
      {"xyz", 0, 3, 3},                     // no step at all
      {"abcdefghijklmnop", 0, 16, 16},      // no white space
      {"   abcdefgh", 1, 1, 3},             // starting on white space
      {"ab c", 0, 2, 3},                    // one blank, then the last byte
      {"ab ", 0, 2, 3},                     // one blank at the end
      {"ab  c", 0, 2, 4},
      {"abc", 3, 3, 3},                     // from the end
      {"abc", 7, 7, 7},                     // from beyond it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skip_word(c.text, c.pos), c.word_end) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(nextnonspc(c.text, c.pos), c.next) << testing::PrintToString(std::string(c.text));
  }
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

TEST(Iequals, IgnoresAsciiCaseOnly) {
  EXPECT_TRUE(iequals("Default", "DEFAULT"));
  EXPECT_FALSE(iequals("abc", "abd"));
  EXPECT_FALSE(iequals("abcd", "ABC"));
  EXPECT_FALSE(iequals("\xe4", "\xc4"));  // bytes above 127 are not letters
}

TEST(Iequals, WordsOfEveryLengthAndTheLettersEdges) {
  // Lengths below four, four to seven and eight and more are compared in
  // different steps; a difference may sit in any byte, overlapped or not.
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  for (size_t n = 0; n <= upper.size(); ++n) {
    const std::string a = upper.substr(0, n), b = lower.substr(0, n);
    EXPECT_TRUE(iequals(a, b)) << a;
    for (size_t k = 0; k < n; ++k) {
      std::string c = b;
      c[k] = '-';
      EXPECT_FALSE(iequals(a, c)) << a << " " << c;
    }
  }
  // Neighbours of the letters are no letters: '@' / '`' and '[' / '{'.
  EXPECT_FALSE(iequals("@", "`"));
  EXPECT_FALSE(iequals("[[[[[[[[", "{{{{{{{{"));
  EXPECT_FALSE(iequals("\xc4", "\xe4"));
  EXPECT_TRUE(iequals("*Default", "*DEFAULT"));
  EXPECT_FALSE(iequals("Default", "Defaults"));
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
    EXPECT_EQ(scan_number(c.text).value, c.want64) << c.text;
    EXPECT_EQ(atoi(c.text), c.want32) << c.text;
    EXPECT_EQ(atol(c.text), c.want32) << c.text;
  }
  // Runs of one to seven digits in a text of eight bytes or more are read a
  // word at a time; others, and a sign or blanks first, the general way.
  struct At {
    std::string_view text;
    size_t pos;
    int64_t value;
    size_t end;
    bool digits;
  };
  const std::vector<At> at = {
      {"9,xxxxxxx", 0, 9, 1, true},
      {"10,xxxxxx", 0, 10, 2, true},
      {"99,xxxxxx", 0, 99, 2, true},
      {"100,xxxxx", 0, 100, 3, true},
      {"1234567,x", 0, 1234567, 7, true},     // the longest run read at once
      {"12345678,", 0, 12345678, 8, true},    // eight digits fill the word
      {"123456789", 0, 123456789, 9, true},
      {"00000000000000000000000000042", 0, 42, 29, true},
      {"xxxxxxxx36005", 8, 36005, 13, true},  // a word reaching past the end of the text
      {"xxxxxxxxxxx7", 11, 7, 12, true},
      {"xxxxxxx-0", 7, 0, 9, true},
      {"abcdefgh", 7, 0, 7, false},
      {"abcdefgh", 8, 0, 8, false},           // at the end
      {"abcdefgh12", 20, 0, 20, false},       // beyond it
      {"12:34:56.78", 3, 34, 5, true},
      // Texts shorter than a word, digit by digit.
      {"7", 0, 7, 1, true},
      {"12\n", 0, 12, 2, true},
      {"/1234567", 1, 1234567, 8, true},
      {"x99", 1, 99, 3, true},
      {"x99", 3, 0, 3, false},
      {"x-99", 1, -99, 4, true},
      {"12", 5, 0, 5, false},
      {"1/2\x80\xb0\xff" "999", 0, 1, 1, true},  // bytes above 127 are no digits
      {"    -9223372036854775808", 0, INT64_MIN, 24, true},
      {"9223372036854775807xx", 0, INT64_MAX, 19, true},
      {"9223372036854775808xx", 0, INT64_MAX, 19, true},
  };
  for (const auto& c : at) {
    const NumberScan n = scan_number(c.text, c.pos);
    EXPECT_EQ(n.value, c.value) << c.text << " at " << c.pos;
    EXPECT_EQ(n.end, c.end) << c.text << " at " << c.pos;
    EXPECT_EQ(n.digits, c.digits) << c.text << " at " << c.pos;
  }
  const NumberScan s = scan_number("ab 12cd", 2);
  EXPECT_TRUE(s.digits);
  EXPECT_EQ(s.end, 5u);
  EXPECT_FALSE(scan_number("ab", 0).digits);
}

std::string padded(std::string_view sign, size_t zeros, std::string_view digits) {
  std::string r(sign);
  r.append(zeros, '0');
  r.append(digits);
  return r;
}

TEST(AppendDec, MatchesZeroPaddedPrintf) {
  const std::vector<std::tuple<int64_t, int, std::string>> cases = {
      {5, 2, "05"},   {-5, 2, "-5"}, {-5, 3, "-05"}, {123, 2, "123"},
      {0, 0, "0"},    {0, 2, "00"},  {INT64_MIN, 0, "-9223372036854775808"},
      // Around the inline one- and two-digit case.
      {9, 0, "9"},    {10, 0, "10"}, {99, 2, "99"},  {100, 0, "100"},  {7, 3, "007"},
      {-1, 0, "-1"},  {-1, 1, "-1"}, {0, -4, "0"},   {42, -1, "42"},
      {INT64_MAX, 0, "9223372036854775807"},         {INT64_MIN, 22, "-009223372036854775808"},
      // Padding up to and beyond the formatter's buffer.
      {-12, 48, padded("-", 45, "12")},  {12, 48, padded("", 46, "12")},
      {-12, 49, padded("-", 46, "12")},  {12345, 70, padded("", 65, "12345")},
  };
  for (const auto& [v, w, want] : cases) {
    std::string s = "x";
    append_dec(s, v, w);
    EXPECT_EQ(s.front(), 'x');
    EXPECT_EQ(s.substr(1), want) << v << " width " << w;
  }
}

}  // namespace
}  // namespace quorvex
