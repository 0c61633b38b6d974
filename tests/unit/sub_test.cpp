/*
 * Runs translate_SUB on small scripts and compares the whole converted text: a line "number
 * seconds.hundredths text" becomes "start stop D text", with the stop time taken from the next
 * line of the same number. Fixed cases go through expect_cases, which converts each script from
 * memory and again from a file. Generated scripts are checked against slow models instead:
 * script_of searches forward for each stop time, and literal_codes edits a line one code at a
 * time. The generators have fixed seeds, so a failing script comes back on the next run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "unit/reader_harness.h"
#include "util/lines.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {
namespace {

using testing::ReaderRun;
using testing::run_reader;
using testing::run_reader_on;

// input is a std::string, not a C string, so that a case can hold NUL bytes; name is printed when
// the case fails.
struct SubCase {
  const char* name;
  std::string input;
  std::string expected;
};

// The same script from a file, which the reader reads twice as well.
ReaderRun run_reader_on_file(const std::string& input) {
  // The process id keeps test programs that run side by side apart. Within one process several
  // tests use this same name, so they must run one after another.
  const auto path = std::filesystem::temp_directory_path() / ("quorvex_sub_" + std::to_string(getpid()) + ".sub");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading. Binary mode keeps CR, LF and NUL as the case wrote them.
  std::ofstream(path, std::ios::binary) << input;
  InStream in = InStream::open_file(path.string());
  EXPECT_TRUE(in.is_open());
  const ReaderRun r = run_reader_on(translate_SUB, in);
  in.close();
  std::filesystem::remove(path);
  return r;
}

// Converts each case twice, from memory and from a file, and wants the same text from both. The
// console must stay empty because no echo is asked for, and status 0 means that even odd lines are
// converted or noted, not refused.
void expect_cases(const std::vector<SubCase>& cases) {
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SUB, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(run_reader_on_file(c.input).file, c.expected) << c.name << ", from a file";
  }
}

// The whole output for a line with a sync code: neither its time nor its text is kept. The blank
// lines before and after belong to it.
const std::string kSync = "\n# SYNC POINT - you may want a #PAUSE command here\n\n";
// s is the amount with its sign, two digits after the point, such as "+0.50"; a shift of nothing
// is "+0.00".
std::string shift(const std::string& s) { return "\n#SHIFT " + s + "        # CHECK TO BE SURE\n\n"; }

// What a line becomes depends on its shape: number, time with a point and text make a subtitle,
// the same without text is a stop line that writes nothing, and the rest become "# " lines. The
// digits after the point are a count, not a decimal fraction, so 3.5 is 3 seconds and 5
// hundredths, written 03.05. Seconds carry into minutes and hours: 3725 is 1:02:05.
TEST(SubSonic, LineKinds) {
  expect_cases({
      {"start and stop line", "1 10.50 Hello there\n1 12.75\n", "0:00:10.50 0:00:12.75 D Hello there\n"},
      {"overlapping subtitles both convert", "1 10.50 Hello\n2 11.00 World\n1 12.00\n2 13.00\n",
       "0:00:10.50 0:00:12.00 D Hello\n0:00:11.00 0:00:13.00 D World\n"},
      {"a start line found by the look-ahead converts too", "1 10.50 Hello\n1 12.00 more text\n",
       "0:00:10.50 0:00:12.00 D Hello\n0:00:12.00 0:00:00.00 D more text\n"},
      {"hundredths are the number after the point", "7 3.5 Hi\n7 4.25\n", "0:00:03.05 0:00:04.25 D Hi\n"},
      {"empty line", "\n", "# \n"},
      {"number 0 or none", "0 1.00 text\nx 1.00 text\n", "# 0 1.00 text\n# x 1.00 text\n"},
      {"time without point, one word", "5 12 text\n5\n", "# 5 12 text\n# 5\n"},
      {"signed or empty seconds", "5 +1.00 a\n5 -1.00 a\n5 .50 a\n",
       "# 5 +1.00 a\n# 5 -1.00 a\n0:00:00.50 0:00:00.00 D a\n"},
      {"stop line without a start", "4 1.00\n", ""},
      {"start line without a stop line", "9 1.00 a\n", "0:00:01.00 0:00:00.00 D a\n"},
      {"lines are trimmed, blanks inside stay", "  2\t61.07   two   words  \r\n2 3725.00\r",
       "0:01:01.07 1:02:05.00 D two   words\n"},
      {"the first word is passed over whole", "12abc 1.00 x\n12 2.00\n", "0:00:01.00 0:00:02.00 D x\n"},
      {"hundredths may follow the point after blanks", "3 5. 50 x\n", "0:00:05.50 0:00:00.00 D 50 x\n"},
      {"letters after the hundredths are ignored", "3 5.5x y\n", "0:00:05.05 0:00:00.00 D y\n"},
      {"last line without a line end", "1 1.00 a\n1 2.00", "0:00:01.00 0:00:02.00 D a\n"},
      {"empty input", "", ""},
  });
}

// The look-ahead reads a line more loosely than the conversion does: it takes a leading number,
// signed or not, then the next word as the time, so one line can give a stop time and still come
// out as a "# " line. In "1x2.5" the word is "x2.5", which has no leading digits and so 0 seconds,
// then 5 hundredths. A stop time of -1 wraps to 4294967295 seconds, which is 1193046:28:15.
TEST(SubSonic, LookAhead) {
  // Forty digits are far beyond 32 bits, so the seconds saturate at 2147483647, which is
  // 596523:14:07.
  const std::string long_word(40, '7');
  expect_cases({
      {"first matching line decides, even without a point", "1 1.00 a\n1 9\n1 5.00\n",
       "0:00:01.00 0:00:00.00 D a\n# 1 9\n"},
      {"other numbers and comments are passed over", "1 1.00 a\nx\n2 3.00\n\n 1 4.00\n",
       "0:00:01.00 0:00:04.00 D a\n# x\n# \n"},
      {"the second word may follow the number directly", "1 1.00 a\n1x2.5\n",
       "0:00:01.00 0:00:00.05 D a\n# 1x2.5\n"},
      {"a signed number matches", "1 1.00 a\n+1 2.00\n-3 1.00 b\n-3 4.00\n",
       "0:00:01.00 0:00:02.00 D a\n0:00:01.00 0:00:04.00 D b\n"},
      {"the second word's point may stand anywhere", "1 1.00 a\n1 3x.7\n",
       "0:00:01.00 0:00:03.07 D a\n# 1 3x.7\n"},
      {"a second word of any length is read whole", "1 1.00 a\n1 " + long_word + ".5\n",
       "0:00:01.00 596523:14:07.05 D a\n"},
      {"hundredths of the stop time stop at the word's end", "1 1.00 a\n1 2. 50\n",
       "0:00:01.00 0:00:02.00 D a\n0:00:02.50 0:00:00.00 D 50\n"},
      {"a negative stop time wraps like the unsigned field", "1 1.00 a\n1 -1.00\n",
       "0:00:01.00 1193046:28:15.00 D a\n# 1 -1.00\n"},
      {"numbers too large saturate alike", "99999999999 1.00 a\n88888888888 2.00\n",
       "0:00:01.00 0:00:02.00 D a\n"},
      {"lines that became notes or comments are still looked at", "1 1.00 a\n1 2.00 \\p\\\n1 3.00\n",
       "0:00:01.00 0:00:02.00 D a\n# 1 2.00 \\p\\\n"},
      {"a number that comes first on a stop line", "7 2.00\n7 3.00 a\n7 4.00\n", "0:00:03.00 0:00:04.00 D a\n"},
      {"numbers alike in their low 16 bits stay apart", "65537 1.00 a\n1 2.00 b\n65537 3.00\n1 4.00\n",
       "0:00:01.00 0:00:03.00 D a\n0:00:02.00 0:00:04.00 D b\n"},
      {"numbers alike in their low 20 bits stay apart", "1048577 1.00 a\n1 2.00 b\n1 3.00\n1048577 4.00\n",
       "0:00:01.00 0:00:04.00 D a\n0:00:02.00 0:00:03.00 D b\n"},
      {"a number past 32 bits is not its wrapped twin", "-1 1.00 a\n4294967295 2.00\n-1 3.00\n",
       "0:00:01.00 0:00:03.00 D a\n"},
  });
}

// A line that gives a stop time still comes to the conversion in its turn,
// and converts as its own shape says.
TEST(SubSonic, LinesThatGiveAStopTime) {
  // The two readings of a line can differ. In "8abc 2.00" the look-ahead takes "abc" as the time
  // word and gets 0:00:00.00, while the conversion passes over "8abc" whole, sees a stop line and
  // writes nothing.
  expect_cases({
      {"a sign before the time: a comment", "5 1.00 x\n5 +2.00\n", "0:00:01.00 0:00:02.00 D x\n# 5 +2.00\n"},
      {"blanks around the time", "6 1.00 x\n6  2.00 \n", "0:00:01.00 0:00:02.00 D x\n"},
      {"letters after the hundredths", "7 1.00 x\n7 2.00z\n", "0:00:01.00 0:00:02.00 D x\n"},
      {"letters after the number", "8 1.00 x\n8abc 2.00\n", "0:00:01.00 0:00:00.00 D x\n"},
      {"a text of codes", "9 1.00 x\n9 2.50 \\i\\\n", "0:00:01.00 0:00:02.50 D x\n# 9 2.50 {i}\n"},
      {"a tab before the time", "10 1.00 x\n10\t2.25\n", "0:00:01.00 0:00:02.25 D x\n"},
      {"stop lines among other subtitles", "1 1.00 a\n1 2.00\n2 3.00 b\n3 4.00 c\n3 5.00\n2 6.00\n",
       "0:00:01.00 0:00:02.00 D a\n0:00:03.00 0:00:06.00 D b\n0:00:04.00 0:00:05.00 D c\n"},
  });
}

// The case with NULs gives its length, 38, because a string built from a plain literal would end
// at the first NUL. There "1 2." is all that is left of the stop line, and it still counts as
// 2.00. CR followed by CR LF is two line ends, so an empty line comes between and is written as "#
// ".
TEST(SubSonic, LineEnds) {
  expect_cases({
      {"CR", "1 1.00 a\r1 2.00\r", "0:00:01.00 0:00:02.00 D a\n"},
      {"CR LF", "1 1.00 a\r\n1 2.00\r\n", "0:00:01.00 0:00:02.00 D a\n"},
      {"CR, then CR LF", "1 1.00 a\r\r\n1 2.00", "0:00:01.00 0:00:02.00 D a\n# \n"},
      {"a NUL ends the text of its line", std::string("1 1.00 a\0 b\n1 2.\0 50\n2 3.00 c\0\r\n2 4.00", 38),
       "0:00:01.00 0:00:02.00 D a\n0:00:03.00 0:00:04.00 D c\n"},
  });
}

TEST(SubSonic, LookAheadSeesLinesInPieces) {
  // A line longer than the limit reaches the look-ahead as pieces; a piece
  // that begins with the number matches.
  const std::string filler(kLineLimit - 7, 'x');  // "1 1.00 " + filler fills one piece
  // The seven bytes of "1 1.00 " and the filler come to exactly kLineLimit, so "1 8.00" opens the
  // second piece. In its own turn that piece is a stop line, which is why nothing follows the
  // subtitle.
  const std::string input = "1 1.00 " + filler + "1 8.00\n";
  const auto r = run_reader(translate_SUB, input);
  EXPECT_EQ(r.file, "0:00:01.00 0:00:08.00 D " + filler + "\n");
}

// Start lines up to the line limit and past it, with either line end: a
// line that does not fit is handed over in pieces, the first a start line
// of its own, the rest a comment line (an empty one when only the line end
// is left).
TEST(SubSonic, StartLinesAroundTheLineLimit) {
  // The line end takes one byte of the limit, CR LF too since it is read as one line end. So size
  // kLineLimit - 1 is the longest text that still comes in one piece.
  for (size_t size = kLineLimit - 3; size <= kLineLimit + 1; ++size) {
    for (const char* end : {"\n", "\r\n"}) {
      // size counts the seven bytes of "1 1.00 " as well, hence size - 7 for the filler.
      const std::string input = "1 1.00 " + std::string(size - 7, 'x') + end + "1 2.00" + end + "2 3.00 y" + end;
      const size_t first = std::min(size, static_cast<size_t>(kLineLimit));
      std::string want = "0:00:01.00 0:00:02.00 D " + std::string(first - 7, 'x') + "\n";
      // At size kLineLimit only the line end is left over, giving "# " with nothing after it; one
      // byte more gives "# x". The stop line behind it must still be found past this extra piece.
      if (size >= kLineLimit) want += "# " + std::string(size - first, 'x') + "\n";
      want += "0:00:03.00 0:00:00.00 D y\n";
      EXPECT_EQ(run_reader(translate_SUB, input).file, want) << size;
      const ReaderRun r = run_reader_on_file(input);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.file, want) << size << ", from a file";
    }
  }
}

// Hundredths are multiplied by 10000 in 32 unsigned bits and divided again for output. 429496
// gives 4294960000, which fits; 429497 gives 4294970000, which wraps to 2704 and prints as .00.
// Both -1 and a number saturated at 2147483647 wrap to 4294957296, hence .429495.
TEST(SubSonic, Fractions) {
  expect_cases({
      {"more than two digits count hundredths", "1 1.250 a\n1 2.999\n", "0:00:01.250 0:00:02.999 D a\n"},
      {"the largest that 32 bits hold", "1 1.429496 a\n", "0:00:01.429496 0:00:00.00 D a\n"},
      {"beyond, the product wraps", "1 1.429497 a\n1 1.99999999999\n",
       "0:00:01.00 0:00:01.429495 D a\n"},
      {"negative hundredths wrap", "1 1.-1 a\n", "0:00:01.429495 0:00:00.00 D a\n"},
  });
}

TEST(SubSonic, Codes) {
  expect_cases({
      {"code to brace group", "3 5.00 \\i\\Hi\n", "0:00:05.00 0:00:00.00 D {i}Hi\n"},
      {"blanks after the backslash go", "3 5.00 \\ b \\Hi\n", "0:00:05.00 0:00:00.00 D {b }Hi\n"},
      {"several codes", "3 5.00 a\\i\\b \\ u\\c\\\t x\\d\n", "0:00:05.00 0:00:00.00 D a{i}b {u}c{x}d\n"},
      {"an empty code", "3 5.00 \\  \\x\n", "0:00:05.00 0:00:00.00 D {}x\n"},
      {"nothing but a code", "3 5.00 \\i\\\n", "# 3 5.00 {i}\n"},
      {"nothing but codes and blanks", "3 5.00 \\i\\  \\b\\\n", "# 3 5.00 {i}  {b}\n"},
      {"braces of the input count as groups", "3 5.00 {x} \\i\\ {y z}\n", "# 3 5.00 {x} {i} {y z}\n"},
      {"a text between groups", "3 5.00 \\i\\ \\b\\ x \\u\\\n", "0:00:05.00 0:00:00.00 D {i} {b} x {u}\n"},
      {"a group of the input may hold later codes", "3 5.00 \\i\\{ \\b\\ }\n", "# 3 5.00 {i}{ \\b\\ }\n"},
      {"groups after a tab", "3 5.00 \\i\\\t{y}\n", "# 3 5.00 {i}\t{y}\n"},
      {"a closing brace is text", "3 5.00 \\i\\} {y}\n", "0:00:05.00 0:00:00.00 D {i}} {y}\n"},
      {"an unpartnered brace of the input is not a group", "3 5.00 \\i\\ {x\n",
       "0:00:05.00 0:00:00.00 D {i} {x\n"},
      {"a brace inside a group", "3 5.00 \\{\\\n", "# 3 5.00 {{}\n"},
      {"an unclosed backslash", "3 5.00 a \\b\n", "0:00:05.00 0:00:00.00 D a {b\n"},
      {"a backslash at the end", "3 5.00 a\\\n", "0:00:05.00 0:00:00.00 D a{\n"},
      {"a text that is one backslash", "3 5.00 \\\n", "0:00:05.00 0:00:00.00 D {\n"},
      {"p code", "3 5.00 \\p\\ x\n", "# 3 5.00 \\p\\ x\n"},
      {"P is a brace group", "3 5.00 \\P\\ x\n", "0:00:05.00 0:00:00.00 D {P} x\n"},
      {"p after a blank is a brace group", "3 5.00 \\ p\\ x\n", "0:00:05.00 0:00:00.00 D {p} x\n"},
      {"p code after converted codes", "3 5.00 \\i\\ a \\p\\ \\b\\\n", "# 3 5.00 {i} a \\p\\ \\b\\\n"},
      {"p code after blanks were removed", "3 5.00 \\  i\\ a \\p\n", "# 3 5.00 {i} a \\p\n"},
  });
}

TEST(SubSonic, SyncAndShift) {
  expect_cases({
      {"sync code", "3 5.00 \\Sync\\\n3 6.00\n", kSync},
      {"sync anywhere after the backslash", "3 5.00 \\i\\ in SYNC\n", kSync},
      {"sync before the backslash does not count", "3 5.00 sync \\i\\ x\n",
       "0:00:05.00 0:00:00.00 D sync {i} x\n"},
      {"sync wins over set and p", "3 5.00 \\p set sync\\\n", kSync},
      {"set wins over p", "3 5.00 \\p set\\\n", shift("+5.00")},
      {"shift forward", "3 5.00 \\set 4.50\\\n", shift("+0.50")},
      {"shift backward", "3 5.00 \\set 7.25\\\n", shift("-2.25")},
      {"shift of nothing", "3 5.00 \\set 5\\\n", shift("+0.00")},
      {"value read from the fourth byte after the backslash", "3 5.00 \\i\\ sunset\n", shift("+5.00")},
      {"point anywhere after the value", "3 5.00 \\SET 2\\ x.30\n", shift("+2.70")},
      {"hundredths digits are hundredths", "3 5.5 \\set 1.2\\\n", shift("+4.03")},
      {"small negative shift keeps its zero", "3 0.00 \\set 0.05\\\n", shift("-0.05")},
      {"beyond 32 bits the shift stays exact", "3 30000000.00 \\set 0\\\n", shift("+30000000.00")},
      {"saturated values", "3 99999999999.00 \\set -99999999999.00\\\n", shift("+4294967295.00")},
  });
}

TEST(SubSonic, Echo) {
  const std::string input = "1 1.00 a\n1 2.00\nx\n2 3.00 \\sync\\\n";
  // The third argument turns the echo on; the console must then get the same bytes as the file,
  // the comment line and the sync text included.
  const auto r = run_reader(translate_SUB, input, true);
  EXPECT_EQ(r.file, "0:00:01.00 0:00:02.00 D a\n# x\n" + kSync);
  EXPECT_EQ(r.console, r.file);
}

TEST(SubSonic, ManyCodesInOneLine) {
  // Close to the line limit: every code becomes a group and the whole text
  // counts as nothing but groups only at its very end.
  std::string codes, groups;
  // A code is four bytes and its group three, so the converted line is shorter than the input. The
  // 100 bytes left free hold the time in front and the last code's overshoot, which keeps the line
  // in one piece.
  while (codes.size() < kLineLimit - 100) {
    codes += "\\ i\\";
    groups += "{i}";
  }
  auto r = run_reader(translate_SUB, "1 1.00 " + codes + "\n");
  EXPECT_EQ(r.file, "# 1 1.00 " + groups + "\n");
  // The x in front keeps the text from ever being groups only, so all codes are converted and the
  // line stays a subtitle.
  r = run_reader(translate_SUB, "1 1.00 x" + codes + "\n");
  EXPECT_EQ(r.file, "0:00:01.00 0:00:00.00 D x" + groups + "\n");
}

// Only the last of the 20000 start lines gets a stop time; for the others the look-ahead runs to
// the end of the script in vain and leaves 0:00:00.00.
TEST(SubSonic, ManyStartLinesWithoutStopLines) {
  std::string input, expected;
  for (int i = 1; i <= 20000; ++i) input += std::to_string(i) + " 1.00 t\n";
  for (int i = 1; i <= 20000; ++i) expected += "0:00:01.00 0:00:00.00 D t\n";
  input += "20000 2.00\n";
  // The last 15 bytes are a ten-byte stop time and " D t" with its line end, so this replaces the
  // stop time of the last subtitle alone.
  expected.replace(expected.size() - 15, 10, "0:00:02.00");
  EXPECT_EQ(run_reader(translate_SUB, input).file, expected);
}

// A script of numbered lines and what the look-ahead done literally makes
// of it: each start line's stop time is the time of the next line with its
// number (0:00:00.00 when none follows). Number 0 stands for a comment line.
struct NumberedLine {
  int number;
  // hund is a plain count of hundredths and goes into the script without a leading zero: 5 is
  // written ".5" and must come back as .05.
  int sec, hund;
  bool start;
};

struct Script {
  std::string input, expected;
};

// Builds the script and its expected conversion side by side. The search for each stop time is a
// plain scan over the later lines, quadratic in the script's length but with no table that could
// go wrong.
Script script_of(const std::vector<NumberedLine>& lines) {
  Script r;
  TimeText a, b;
  for (size_t i = 0; i < lines.size(); ++i) {
    const NumberedLine& l = lines[i];
    if (l.number == 0) {
      r.input += "# note\n";
      // "# note" has no number in front, so it is noted like other such lines, with a further "# "
      // before it.
      r.expected += "# # note\n";
      continue;
    }
    r.input += std::to_string(l.number) + " " + std::to_string(l.sec) + "." + std::to_string(l.hund);
    // The index i in the text makes each subtitle unique, so a stop time given to the wrong start
    // line shows up in the comparison.
    r.input += l.start ? " t" + std::to_string(i) + "\n" : "\n";
    // A stop line writes nothing itself; its time appears only through the scan of an earlier
    // start line.
    if (!l.start) continue;
    TimeValue stop;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      // The first later line with the number decides, whether it is a start or a stop line. Going
      // on past it would pick up the stop time of a later subtitle.
      if (lines[j].number == l.number) {
        // The second part of a TimeValue counts millionths of a second, so 25 hundredths are
        // 250000.
        stop = {static_cast<uint32_t>(lines[j].sec), static_cast<uint32_t>(lines[j].hund) * 10000};
        break;
      }
    }
    const TimeValue start{static_cast<uint32_t>(l.sec), static_cast<uint32_t>(l.hund) * 10000};
    r.expected += std::string(timetostr(start, a, 100)) + " " + std::string(timetostr(stop, b, 100)) + " D t" +
                  std::to_string(i) + "\n";
  }
  return r;
}

// Every script is converted by the reader and by script_of's plain scan. The scripts differ in how
// far a stop line lies behind its start line, how often numbers repeat and how many stop lines are
// missing.
TEST(SubSonic, LookAheadInAnyOrder) {
  using Line = NumberedLine;
  const auto check = [](const std::vector<Line>& lines, const char* name) {
    const Script script = script_of(lines);
    EXPECT_EQ(run_reader(translate_SUB, script.input).file, script.expected) << name;
  };
  std::mt19937 gen(2026);
  const auto time = [&] { return static_cast<int>(gen() % 5000); };
  for (const int behind : {1, 2, 63, 64, 65, 66, 200}) {
    std::vector<Line> lines;
    for (int i = 1; i <= 400; ++i) {
      lines.push_back({i, time(), time() % 100, true});
      if (i > behind) lines.push_back({i - behind, time(), time() % 100, false});
    }
    check(lines, ("stop lines behind by " + std::to_string(behind)).c_str());
  }
  std::vector<Line> down, repeated, missing, mixed;
  // About one line in four here is a stop line with no start before it, which must write nothing.
  // The stop lines that follow cover 1 to 150 only, so start lines above 150 keep a zero stop
  // time.
  for (int i = 300; i >= 1; --i) down.push_back({i, time(), 0, gen() % 4 != 0});
  for (int i = 1; i <= 150; ++i) down.push_back({i, time(), 9, false});
  // With seven numbers the next line of the same number is often another start line, whose own
  // time then ends the earlier subtitle.
  for (int i = 0; i < 800; ++i) repeated.push_back({1 + static_cast<int>(gen() % 7), time(), 5, gen() % 3 != 0});
  for (int i = 1; i <= 800; ++i) {
    missing.push_back({i, time(), 1, true});
    // The number lies between i - 90 and i + 89, so some of these stop lines come before their
    // start line and must not be given to it.
    if (i % 97 == 0) missing.push_back({i - 90 + static_cast<int>(gen() % 180), time(), 2, false});
  }
  for (int i = 0; i < 800; ++i) {
    // Numbers run from -20 to 279, so negative ones are matched too.
    const int n = static_cast<int>(gen() % 300) - 20;
    mixed.push_back({n == 0 ? 1 : n, time(), 3, gen() % 2 == 0});  // 0 makes a comment line
  }
  std::vector<Line> near;  // stop lines up to 40 lines on, comment lines between
  for (int i = 1; i <= 3000; ++i) {
    near.push_back({i, time(), time() % 100, true});
    if (gen() % 10 == 0) near.push_back({0, 0, 0, false});
    // Going back 0 to 40 numbers at random hits some subtitles more than once and others not at
    // all; only the first stop line after a start counts.
    if (i > 40) near.push_back({i - static_cast<int>(gen() % 41), time(), time() % 100, false});
  }
  check(down, "start lines downwards, stop lines upwards");
  check(near, "stop lines close behind, for a long stretch");
  check(repeated, "few numbers, repeated");
  check(missing, "stop lines missing, a few far behind");
  check(mixed, "any numbers");
}

// Every stop line is 100000 lines behind its start line, so all start lines are still open when
// the first stop line is met, and the file has to be read to its end before the conversion can
// start over.
TEST(SubSonic, RewindsAFileLargerThanItsBuffer) {
  // Stop lines far behind their start lines, in a file of a few megabytes.
  const int n = 100000;
  std::string input, expected;
  for (int i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    input += k + " " + k + ".00 subtitle " + k + "\n";
  }
  for (int i = 1; i <= n; ++i) input += std::to_string(i) + " " + std::to_string(i) + ".50\n";
  TimeText a, b;
  for (int i = 1; i <= n; ++i) {
    // Subtitle i runs from i seconds to i seconds and a half: 500000 millionths are written as
    // .50.
    const TimeValue start{static_cast<uint32_t>(i), 0}, stop{static_cast<uint32_t>(i), 500000};
    expected += std::string(timetostr(start, a, 100)) + " " + std::string(timetostr(stop, b, 100)) + " D subtitle " +
                std::to_string(i) + "\n";
  }
  const auto path = std::filesystem::temp_directory_path() / ("quorvex_sub_" + std::to_string(getpid()) + ".sub");
  std::ofstream(path, std::ios::binary) << input;
  InStream in = InStream::open_file(path.string());
  ASSERT_TRUE(in.is_open());
  const ReaderRun r = run_reader_on(translate_SUB, in);
  in.close();
  std::filesystem::remove(path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.file, expected);
}

TEST(SubSonic, LinesAcrossTheInputBuffer) {
  // Line ends of every kind, NULs and long lines fall on the edges of the
  // file's buffered blocks, at every place within a line as the first line
  // grows: the file converts as the same bytes in memory.
  std::string body;
  std::mt19937 gen(7);
  const char* const ends[] = {"\n", "\r\n", "\r", "\0\n", "\r\r\n"};
  for (int i = 1; body.size() < 300000; ++i) {
    // Numbers go round from 1 to 50, so each is used again and again and a stop time must come
    // from the nearest following line, not from a later round.
    const std::string k = std::to_string(i % 50 + 1);
    body += k + " " + std::to_string(i) + ".25 text " + std::to_string(i) + ends[gen() % 5];
    body += k + " " + std::to_string(i + 1) + ".5" + ends[gen() % 5];
    // Three long lines, after the 500th, 1000th and 1500th pair, spread a single line over a large
    // stretch of the input.
    if (i % 500 == 0 && i < 2000) body += std::string(20000, 'y') + "\n";
  }
  const auto path = std::filesystem::temp_directory_path() / ("quorvex_sub_" + std::to_string(getpid()) + ".sub");
  // Each round puts one more byte in front, which moves the whole body one place along against the
  // edges of the buffer. Opening the path for writing empties the file of the round before.
  for (int pad = 0; pad < 48; ++pad) {
    const std::string input = std::string(static_cast<size_t>(pad), 'x') + "\n" + body;
    std::ofstream(path, std::ios::binary) << input;
    InStream in = InStream::open_file(path.string());
    ASSERT_TRUE(in.is_open());
    const ReaderRun r = run_reader_on(translate_SUB, in);
    in.close();
    const std::string from_memory = run_reader(translate_SUB, input).file;
    EXPECT_EQ(r.status, 0);
    // Two empty results would be equal as well, so the text must also be of a plausible size.
    EXPECT_GT(from_memory.size(), 100000u);
    // The texts are compared inside EXPECT_TRUE so that a failure prints the pad and not two texts
    // of more than 100000 bytes.
    EXPECT_TRUE(r.file == from_memory) << "pad " << pad;
  }
  std::filesystem::remove(path);
}

TEST(SubSonic, AnInputThatCannotGoBackFails) {
  // A pipe cannot be read twice: the file fails instead of passing for an
  // empty script.
  const auto path = std::filesystem::temp_directory_path() / ("quorvex_sub_" + std::to_string(getpid()) + ".fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO waits until the other end is opened too, so writing needs a thread of its own;
  // in one thread the first open would never return.
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << "1 1.00 a\n1 2.00\n"; });
  InStream in = InStream::open_file(path.string());
  const bool opened = in.is_open();
  const ReaderRun r = opened ? run_reader_on(translate_SUB, in) : ReaderRun{};
  // Join before closing: if the reading end went away before the writer was done, its write would
  // raise SIGPIPE, which ends the process by default.
  writer.join();
  in.close();
  std::filesystem::remove(path);
  // The checks wait until the thread is joined and the FIFO removed. An ASSERT returns from the
  // test, and destroying a thread that is still joinable ends the program.
  ASSERT_TRUE(opened);
  EXPECT_GT(r.status, 0);
  EXPECT_EQ(r.file, "");
}

// The code conversion the slow way: one code at a time, the whole line edited
// and tested anew each time; returns "#" + line for a comment, else the text.
std::string literal_codes(std::string lin, size_t text) {
  // Every round turns at least one backslash into a brace, so the loop ends.
  for (;;) {
    const size_t bs = lin.find('\\', text);
    if (bs == std::string::npos) return lin.substr(text);
    // The line is returned as converted so far: earlier codes are already groups, and this
    // backslash and all after it stay.
    if (bs + 1 < lin.size() && lin[bs + 1] == 'p') return "#" + lin;
    lin[bs] = '{';
    size_t k = bs + 1;
    while (k < lin.size() && is_space(lin[k])) ++k;
    lin.erase(bs + 1, k - bs - 1);
    const size_t close = lin.find('\\', bs + 1);
    // With no closing backslash the brace stays open and no group test is made; the next round
    // finds no backslash and returns the text, so "a \b" ends as "a {b".
    if (close == std::string::npos) continue;
    lin[close] = '}';
    const std::string tmp = lin.substr(text);
    size_t p = 0;
    // Steps over groups and the blanks after them. A group ends at the first closing brace,
    // without nesting, so "{{}" is one group. For "{i} {y z}" p goes from 0 to 4 to 9, the text's
    // length, and the line is a comment; an x anywhere between groups stops p short.
    while (p < tmp.size() && tmp[p] == '{') {
      const size_t q = tmp.find('}', p + 1);
      if (q == std::string::npos) break;
      p = q + 1;
      while (p < tmp.size() && is_space(tmp[p])) ++p;
    }
    if (p == tmp.size()) return "#" + lin;
  }
}

TEST(SubSonic, CodesMatchTheStepByStepConversion) {
  std::mt19937 gen(12345);
  // Three of the ten characters are backslashes, so codes are frequent. There is no s, so sync and
  // set, which literal_codes does not know, cannot turn up, and no #, so a result that begins with
  // # is surely a comment.
  const std::string alphabet = "\\\\\\{} \tpix";
  for (int round = 0; round < 3000; ++round) {
    std::string text(1 + gen() % 24, 'x');
    for (char& c : text) c = alphabet[gen() % alphabet.size()];
    std::string lin = "4 2.00 " + text;
    // The reader trims its lines and literal_codes does not, so the line is trimmed before both
    // see it.
    tstrip(lin);
    if (lin.size() == 6) continue;  // no text left
    // From the time word at 2 this steps to the first byte of the text, past blanks that the
    // random text may begin with.
    const size_t start = nextnonspc(lin, 2);
    const std::string want = literal_codes(lin, start);
    const auto r = run_reader(translate_SUB, lin + "\n");
    if (want[0] == '#') EXPECT_EQ(r.file, "# " + want.substr(1) + "\n") << lin;
    else EXPECT_EQ(r.file, "0:00:02.00 0:00:00.00 D " + want + "\n") << lin;
  }
}

// Texts of groups and blanks after a code, so that the brace test's answer
// depends on the rest of the line far ahead.
TEST(SubSonic, CodesFollowedByLongRunsOfGroups) {
  std::mt19937 gen(777);
  // The first four pieces keep a text of groups and blanks going and are drawn 95 times in 100;
  // the last four can break it, so both outcomes stay possible even in long texts.
  const std::string pieces[] = {"{ab}", " ", "  ", "\\i\\", "{", "}", "x", "\\p"};
  for (int round = 0; round < 2000; ++round) {
    std::string text = "\\i\\";
    const size_t size = 40 + gen() % 120;
    while (text.size() < size) text += pieces[gen() % 100 < 95 ? gen() % 4 : 4 + gen() % 4];
    std::string lin = "4 2.00 " + text;
    tstrip(lin);
    // The text starts with a backslash, so it begins right after the seven bytes of "4 2.00 ".
    const std::string want = literal_codes(lin, 7);
    const auto r = run_reader(translate_SUB, lin + "\n");
    if (want[0] == '#') EXPECT_EQ(r.file, "# " + want.substr(1) + "\n") << lin;
    else EXPECT_EQ(r.file, "0:00:02.00 0:00:00.00 D " + want + "\n") << lin;
  }
}

// Codes inside a group of the input: the brace test after each of them
// reads on through all the groups that follow to the "x" at the end. The
// answer after every code is the same, so a line close to the line limit
// is read once, not once a code.
TEST(SubSonic, CodesInsideGroupsOfTheInput) {
  // With two codes the text is "\a\{\b\{\b\}x" and becomes "{a}{{b}{{b}}x". The x at the end keeps
  // it a subtitle however many codes come before.
  for (const int codes : {1, 2, 3, 4000}) {
    std::string text = "\\a\\", groups = "{a}";
    for (int i = 0; i < codes; ++i) {
      text += "{\\b\\";
      groups += "{{b}";
    }
    const std::string lin = "4 2.00 " + text + "}x";
    // The model reads the rest of the line again after each code, so it confirms the expected text
    // for the short lines only; the long line relies on the same pattern.
    if (codes < 10) {
      EXPECT_EQ(literal_codes(lin, 7), groups + "}x");
    }
    EXPECT_EQ(run_reader(translate_SUB, lin + "\n").file, "0:00:02.00 0:00:00.00 D " + groups + "}x\n") << codes;
  }
}

}  // namespace
}  // namespace quorvex
