/*
 * Feeds translate_SB fifteen-line records from memory through run_reader and compares the file
 * text, the echo and the status it gives back. `record` builds the input, whole or cut after a
 * chosen line, and the table puts a good first record ahead of some broken tails to show that its
 * event is still written. The later tests take up echo and text lines around the line limit.
 * Status 0 goes with input that ends between records, 1 with input that ends inside one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/reader_harness.h"
#include "util/lines.h"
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
  // The shorter of `count` and the lines given wins: four texts with the default count make 14
  // lines, not 15.
  for (size_t i = 0; i < count && i < lines.size(); ++i) s += lines[i] + "\n";
  return s;
}

// Drops the final line end.
std::string chop(std::string s) {
  // `s` must not be empty. If the last line is empty, its line end is all there is of it, so
  // chop(first) leaves 14 lines and the status becomes 1.
  s.pop_back();
  return s;
}

// Hours, minutes and seconds of the start, then of the end: 0:01:02.00 to 0:01:05.00.
const std::vector<std::string> kTimes = {"0", "1", "2", "0", "1", "5"};

struct SbCase {
  const char* name;
  // Holds NUL bytes too, but only if the literal carries the `s` suffix; a plain one would stop at
  // its first NUL.
  std::string input;
  std::string expected;
  int16_t status;
};

// A record cut before its tenth line writes nothing; from the tenth on, its event is written with
// the text so far, and the status is 1 either way. "\r\r\n" ends two lines, so "b\r\r\nc" has an
// empty line between b and c. "\x01" stands apart from "5" because a hex escape would swallow the
// digit.
TEST(Subtitle, Records) {
  using namespace std::literals;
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
      {"lone CRs and a CR before a CR LF", record(kTimes, {}, 10) + "a\rb\r\r\nc\rd\r", "0:01:02.00 0:01:05.00 D a b c d\n", 0},
      {"a NUL cuts a number line", "1\n\0\n2\n3\n3\0" "9\n4\n5\n6\n7\n8\nt\n\n\n\n\n"s, "3:04:05.00 6:07:08.00 D t\n", 0},
      {"a NUL cuts a text line", record(kTimes, {}, 10) + "ab\0cd\nef\n\n\n\n"s, "0:01:02.00 0:01:05.00 D ab ef\n", 0},
      {"other control bytes stay in their lines",
       "\x01\n\t\n\f\n\v\n\t\v\f 4\n-1\n\x01" "5\n6\n7\n8\n\x01\n\n\n\n\n",
       "4:-1:00.00 6:07:08.00 D \x01\n", 0},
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
    // Echo is off by default, so the console must stay empty even when the status is 1.
    const auto r = run_reader(translate_SB, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

TEST(Subtitle, EchoShowsEveryEvent) {
  // The second record stops right after its times, so its event has empty text, yet it must be
  // echoed like the first.
  const auto r = run_reader(translate_SB, record(kTimes, {"Hi", "", "", "", ""}) + record(kTimes, {}, 10), true);
  EXPECT_EQ(r.file, "0:01:02.00 0:01:05.00 D Hi\n0:01:02.00 0:01:05.00 D \n");
  EXPECT_EQ(r.console, r.file);
  EXPECT_EQ(r.status, 1);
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
  // The first piece is the kLineLimit 'a's and the second is "b", so four strings fill all five
  // text places and the record is complete, with status 0.
  const std::string a(kLineLimit, 'a');
  const auto r = run_reader(translate_SB, record(kTimes, {a + "b", "c", "d", "e"}));
  EXPECT_EQ(r.file, "0:01:02.00 0:01:05.00 D " + a + " b c d e\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace quorvex
