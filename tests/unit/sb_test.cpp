#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/reader_harness.h"
#include "util/text.h"

namespace quorvex {
namespace {

using testing::run_reader;

// The first `count` lines of a record: four unused lines, the six time
// numbers, then the five text lines.
std::string record(const std::vector<std::string>& times, const std::vector<std::string>& text, size_t count = 15) {
  std::vector<std::string> lines = {"1", "x", "y", "z"};
  lines.insert(lines.end(), times.begin(), times.end());
  lines.insert(lines.end(), text.begin(), text.end());
  std::string s;
  for (size_t i = 0; i < count && i < lines.size(); ++i) s += lines[i] + "\n";
  return s;
}

// Drops the final line end.
std::string chop(std::string s) {
  s.pop_back();
  return s;
}

const std::vector<std::string> kTimes = {"0", "1", "2", "0", "1", "5"};

struct SbCase {
  const char* name;
  std::string input;
  std::string expected;
  int16_t status;
};

TEST(Subtitle, Records) {
  const std::string first = record(kTimes, {"Hello", "world", "", "", ""});
  const std::string first_line = "0:01:02.00 0:01:05.00 D Hello world\n";
  const std::vector<SbCase> cases = {
      {"one complete record", first, first_line, 0},
      {"text lines trimmed and joined by one blank", record(kTimes, {" a ", "\tb", "c  ", " d", "e\t"}),
       "0:01:02.00 0:01:05.00 D a b c d e\n", 0},
      {"empty lines between texts leave one blank", record(kTimes, {"A", "", "C", "", ""}),
       "0:01:02.00 0:01:05.00 D A C\n", 0},
      {"empty first line leads with a blank", record(kTimes, {"", "Hi", "", "", ""}),
       "0:01:02.00 0:01:05.00 D  Hi\n", 0},
      {"empty lines before the only text lead with one blank", record(kTimes, {"", "", "", "", "end"}), "0:01:02.00 0:01:05.00 D  end\n", 0},
      {"all text lines empty", record(kTimes, {" ", "", "\t", "", ""}), "0:01:02.00 0:01:05.00 D \n", 0},
      {"numbers written as read", record({"12", "75", "-3", "+7", "123", "9x"}, {"t", "", "", "", ""}),
       "12:75:-3.00 7:123:09.00 D t\n", 0},
      {"number lines without a number read 0", record({"", "abc", " 4", "x1", "\t", "-"}, {"t", "", "", "", ""}),
       "0:00:04.00 0:00:00.00 D t\n", 0},
      {"huge numbers saturate", record({"99999999999", "0", "0", "-99999999999", "0", "0"}, {"t", "", "", "", ""}),
       "2147483647:00:00.00 -2147483648:00:00.00 D t\n", 0},
      {"two records", first + record({"1", "0", "0", "1", "0", "3"}, {"", "", "x", "y", ""}),
       first_line + "1:00:00.00 1:00:03.00 D  x y\n", 0},
      {"any line end, last line without one", "a\rb\r\nc\nd\r0\r1\n2\r\n0\n1\n5\nHello\r\nworld\r\r\n\n\t",
       first_line, 0},
      {"empty input", "", "", 0},
      {"ends after line 1", "1\n", "", 1},
      {"ends after line 5", record(kTimes, {}, 5), "", 1},
      {"second record ends after line 5", first + record(kTimes, {}, 5), first_line, 1},
      {"ends after line 9", record(kTimes, {}, 9), "", 1},
      {"ends after line 10: empty text", record(kTimes, {}, 10), "0:01:02.00 0:01:05.00 D \n", 1},
      {"ends after line 12: two text lines", record(kTimes, {"Hello", "world", "x", "y", "z"}, 12), first_line, 1},
      {"ends after line 14", record(kTimes, {"a", "b", "c", "d", "e"}, 14), "0:01:02.00 0:01:05.00 D a b c d\n", 1},
      {"last line without a line end", chop(record(kTimes, {"Hello", "", "", "", "!"})),
       "0:01:02.00 0:01:05.00 D Hello !\n", 0},
      {"empty last line without a line end is no line", chop(first), first_line, 1},
      {"one extra empty line", first + "\n", first_line, 1},
      {"one extra line", first + "more", first_line, 1},
  };
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SB, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

TEST(Subtitle, EchoShowsEveryEvent) {
  const auto r = run_reader(translate_SB, record(kTimes, {"Hi", "", "", "", ""}) + record(kTimes, {}, 10), true);
  EXPECT_EQ(r.file, "0:01:02.00 0:01:05.00 D Hi\n0:01:02.00 0:01:05.00 D \n");
  EXPECT_EQ(r.console, r.file);
  EXPECT_EQ(r.status, 1);
}

// Lines 1 to 10 are mostly taken in one pass over the first 64 bytes
// buffered; wherever that pass stops or gives way to reading line by line,
// the records must come out the same.
TEST(Subtitle, FirstTenLinesTakenTogether) {
  using namespace std::literals;
  const std::string tail = "T1\nT2\n\n\n\n" + record(kTimes, {"Hello", "world", "", "", ""});
  const std::string tail_line = " D T1 T2\n0:01:02.00 0:01:05.00 D Hello world\n";
  const std::string pad(45, 'x');  // puts the tenth line end of the case below at byte 63
  const std::string ones = "a\nb\nc\n1\n1\n1\n1\n1\n";
  struct Case {
    const char* name;
    std::string first_ten;
    std::string times;  // as written
  };
  const std::vector<Case> cases = {
      {"mixed line ends", "1\r\n0\r1\n\r\n7\r0\n5\r\n0\r\n0\n9\r", "7:00:05.00 0:00:09.00"},
      {"a CR last in the window, its LF behind it", pad + "\n" + ones + "2\r\n", "1:01:01.00 1:01:02.00"},
      {"a CR last in the window, alone", pad + "\n" + ones + "2\r", "1:01:01.00 1:01:02.00"},
      {"the tenth line end past the window", pad + "x\n" + ones + "2\r\n", "1:01:01.00 1:01:02.00"},
      {"a NUL cuts a number line", "1\n\0\n2\n3\n3\0" "9\n4\n5\n6\n7\n8\n"s, "3:04:05.00 6:07:08.00"},
      {"a NUL in an unused line", "a\0b\n2\n3\n4\n3\n4\n5\n6\n7\n8\n"s, "3:04:05.00 6:07:08.00"},
      {"other control bytes stay in their lines", "\x01\n\t\n\f\n\v\n\t\v\f 4\n-1\n\x01" "5\n6\n7\n8\n",
       "4:-1:00.00 6:07:08.00"},
  };
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SB, c.first_ten + tail);
    EXPECT_EQ(r.file, c.times + tail_line) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

// The five text lines, too, are mostly taken in one pass over 128 bytes:
// the same edges, the same results.
TEST(Subtitle, TextLinesTakenTogether) {
  using namespace std::literals;
  const std::string times = "1\n2\n3\n4\n0\n1\n2\n0\n1\n5\n";
  const std::string head = "0:01:02.00 0:01:05.00 D ";
  const std::string f(150, 'f');  // too long for the window: read line by line
  const std::string tail = record(kTimes, {f, "", "", "", ""});
  const std::string tail_line = head + f + "\n";
  struct Case {
    const char* name;
    std::string text_lines;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"trimmed and joined", " a \r\n\tb\r\nc  \r\n d\r\ne\t\r\n", "a b c d e"},
      {"empty lines before texts", "\r\n\r\nx\r\n\r\ny\r\n", " x y"},
      {"all empty", "\n\n \n\t\n\n", ""},
      {"lone CRs and a CR before a CR LF", "a\rb\r\r\nc\rd\r", "a b c d"},
      {"a NUL cuts a text line", "ab\0cd\nef\n\n\n\n"s, "ab ef"},
      {"a CR LF across 64 bytes", std::string(63, 'p') + "\r\nz\r\n\r\n\r\n\r\n", std::string(63, 'p') + " z"},
      {"the last line end last in the window", std::string(122, 'q') + "\n\n\n\nw\n", std::string(122, 'q') + " w"},
      {"the last line end past the window", std::string(123, 'q') + "\n\n\n\nw\n", std::string(123, 'q') + " w"},
  };
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SB, times + c.text_lines + tail, true);
    EXPECT_EQ(r.file, head + c.text + "\n" + tail_line) << c.name;
    EXPECT_EQ(r.console, r.file) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

// Five full-length text lines make an event line longer than any buffer the
// format was written for: it is written whole.
TEST(Subtitle, LongTextLinesAreKeptWhole) {
  const std::string a(kLineLimit - 1, 'a');
  const auto r = run_reader(translate_SB, record(kTimes, {a, a, a, a, a}));
  EXPECT_EQ(r.file, "0:01:02.00 0:01:05.00 D " + a + " " + a + " " + a + " " + a + " " + a + "\n");
  EXPECT_EQ(r.status, 0);
}

// A line beyond the line limit arrives in pieces, and each piece takes the
// place of one line of the record.
TEST(Subtitle, OverlongLineTakesTwoPlaces) {
  const std::string a(kLineLimit, 'a');
  const auto r = run_reader(translate_SB, record(kTimes, {a + "b", "c", "d", "e"}));
  EXPECT_EQ(r.file, "0:01:02.00 0:01:05.00 D " + a + " b c d e\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace quorvex
