/*
 * Feeds translate_SCR short scripts and compares the events and command comments it writes. A line
 * of a slash and a number is a mark in tenths of a second: it closes the subtitle gathered since
 * the mark before it and starts the next one. Lines that begin with a bracket are copied out as
 * comments as they are met, so they come before the event whose text surrounds them. Echoed output
 * holds the events but not these comments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/reader_harness.h"

namespace quorvex {
namespace {

using testing::run_reader;

// Carries no status: Events expects 0 for its whole table, and BracketLines compares the file
// only.
struct ScrCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(MacSubtitler, Events) {
  // Marks count tenths of a second: /35 is 3.5 seconds, and /36005 is 3600.5 seconds, written
  // 1:00:00.50. A value too big is held at 2147483647 tenths, which is 59652:19:24.70, so the two
  // marks of the saturating case give the same time. Text without a mark on both sides is never
  // written.
  const std::vector<ScrCase> cases = {
      {"two marks join their text lines", "/10\nHello\nthere\n/35\n", "0:00:01.00 0:00:03.50 D Hello there\n"},
      {"the closing mark opens the next subtitle", "/10\nHello\nthere\n/35\nWorld\n/40\n",
       "0:00:01.00 0:00:03.50 D Hello there\n0:00:03.50 0:00:04.00 D World\n"},
      {"a mark without text only moves the mark", "/10\nA\n/40\n\n/50\nAgain\n/60\n",
       "0:00:01.00 0:00:04.00 D A\n0:00:05.00 0:00:06.00 D Again\n"},
      {"empty lines neither close nor split", "/10\n\nHello\n \t\nthere\n/35\n",
       "0:00:01.00 0:00:03.50 D Hello there\n"},
      {"values print in tenths", "/0\na\n/123\nb\n/36005\nc\n/360000\n",
       "0:00:00.00 0:00:12.30 D a\n0:00:12.30 1:00:00.50 D b\n1:00:00.50 10:00:00.00 D c\n"},
      {"seven and eight digits, the last without a line end", "/9999999\na\n/10000000\nb\n/1234567",
       "277:46:39.90 277:46:40.00 D a\n277:46:40.00 34:17:36.70 D b\n"},
      {"the value ends at the first non-digit", "/5x\na\n/15 tenths\n", "0:00:00.50 0:00:01.50 D a\n"},
      {"other slash lines change nothing", "/10\na\n/x\n/\nb\n/20\n", "0:00:01.00 0:00:02.00 D a b\n"},
      {"blanks after the slash or the number", "/10\na\n/ 5\n/20\t \nb\n/\t\n/30 \n/",
       "0:00:01.00 0:00:02.00 D a\n0:00:02.00 0:00:03.00 D b\n"},
      {"marks and text are trimmed", "  /10 \r\n\t Hello  \rworld\r\n  /20", "0:00:01.00 0:00:02.00 D Hello world\n"},
      {"blanks inside a text line stay", "/10\n a  b \n/20\n", "0:00:01.00 0:00:02.00 D a  b\n"},
      {"a blank before a bracket makes a text line", "/10\n ]x\n/20\n", "0:00:01.00 0:00:02.00 D ]x\n"},
      {"lines before the first mark are dropped", "Title\n]cmd\n/x\n /10\nHi\n/20\n",
       "0:00:01.00 0:00:02.00 D Hi\n"},
      {"text after the last mark is dropped", "/10\nHi\n/20\nlost\n", "0:00:01.00 0:00:02.00 D Hi\n"},
      {"huge values saturate", "/99999999999\na\n/2147483647\n",
       "59652:19:24.70 59652:19:24.70 D a\n"},
      {"no mark at all", "Hello\n/x\n", ""},
      {"only one mark", "/10\nHello\n", ""},
      {"empty input", "", ""},
  };
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SCR, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
    // Echo is off here, so the console must stay empty.
    EXPECT_EQ(r.console, "") << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

TEST(MacSubtitler, BracketLines) {
  // A comment is an empty line, the command with its own line end, and one more line feed. That is
  // why "]end" without a line end is followed by one line feed and the others by two. Blanks at
  // the end of a command stay, unlike those of a text line.
  const std::vector<ScrCase> cases = {
      {"kept whole, line feed and blanks included", "/10\n]font 3  \n",
       "\n# MacSubtitler command: ]font 3  \n\n"},
      {"the text gathered before it stays", "/10\nHello\n]pause\nthere\n/20\n",
       "\n# MacSubtitler command: ]pause\n\n0:00:01.00 0:00:02.00 D Hello there\n"},
      {"two commands inside one subtitle", "/10\nHello\n]a\n]b\nthere\n/20\n",
       "\n# MacSubtitler command: ]a\n\n\n# MacSubtitler command: ]b\n\n0:00:01.00 0:00:02.00 D Hello there\n"},
      {"a subtitle of commands only writes nothing", "/10\n]a\n/20\n", "\n# MacSubtitler command: ]a\n\n"},
      {"line ends are read as one line feed", "/10\n]a\r\n]b\r",
       "\n# MacSubtitler command: ]a\n\n\n# MacSubtitler command: ]b\n\n"},
      {"the last line without a line end", "/10\n]end", "\n# MacSubtitler command: ]end\n"},
      {"after the last mark, around a text that is dropped", "/10\nHi\n/20\nlost\n]after\nmore\n",
       "0:00:01.00 0:00:02.00 D Hi\n\n# MacSubtitler command: ]after\n\n"},
      {"inside a long text behind wide times", "/0\n" + std::string(9000, 'a') + "\n]in\nz\n/400000\n",
       "\n# MacSubtitler command: ]in\n\n0:00:00.00 11:06:40.00 D " + std::string(9000, 'a') + " z\n"},
  };
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SCR, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
  }
}

TEST(MacSubtitler, EchoLeavesOutCommands) {
  // The command stands inside the subtitle, so the file gets its comment before the event, while
  // the console gets the event alone.
  const auto r = run_reader(translate_SCR, "/10\nHi\n]cmd\n/20\n", true);
  EXPECT_EQ(r.file, "\n# MacSubtitler command: ]cmd\n\n0:00:01.00 0:00:02.00 D Hi\n");
  EXPECT_EQ(r.console, "0:00:01.00 0:00:02.00 D Hi\n");
}

// A hundred lines of 1000 letters make a text of 100100 bytes, counting the blank before each
// line, and it must come out as one event.
TEST(MacSubtitler, TextOfAnyLength) {
  std::string input = "/10\n", text;
  const std::string line(1000, 'w');
  for (int i = 0; i < 100; ++i) {
    input += line + "\n";
    // Each line brings its blank in front, so the expected event below has none after the D.
    text += " " + line;
  }
  input += "/20\n";
  EXPECT_EQ(run_reader(translate_SCR, input).file, "0:00:01.00 0:00:02.00 D" + text + "\n");
}

}  // namespace
}  // namespace quorvex
