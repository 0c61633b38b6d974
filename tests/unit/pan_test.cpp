/*
 * Feeds translate_PAN small scripts from memory and compares the event lines it writes byte for
 * byte. A /d line with seconds and hundredths closes the open event and starts the next, so an
 * event is written only once its closing mark is read, and text after the last mark is lost. Text
 * lines in between are gathered, each with a blank put before it, which is why two blanks follow
 * the D. A command starting with /c makes the reader pass over a mark that comes next, with only
 * empty lines allowed between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/reader_harness.h"
#include "util/lines.h"

namespace quorvex {
namespace {

using testing::run_reader;

// input is a std::string because one case holds NUL bytes; it is built with an explicit length, as
// a bare literal would end at the first NUL.
struct PanCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(Panimator, Events) {
  // Seconds are split into hours, minutes and seconds, 3725 giving 1:02:05, and hundredths are
  // padded to two digits but not carried over, so 150 stays .150. Each part of a negative time
  // keeps its sign: -61 gives 0:-1:-1. Numbers too large for 32 bits stop at the limit, 2147483647
  // seconds being 596523:14:07.
  const std::vector<PanCase> cases = {
      {"two marks join their text lines", "/d 1 50\nHello\nthere\n/d 4 0\n",
       "0:00:01.50 0:00:04.00 D  Hello there\n"},
      {"the closing mark opens the next event",
       "/d 1 50\nHello\nthere\n/d 4 0\nWorld\n/d 3725 5\n",
       "0:00:01.50 0:00:04.00 D  Hello there\n0:00:04.00 1:02:05.05 D  World\n"},
      {"hundredths above 99 keep every digit", "/d 1 0\nx\n/d 2 150\n", "0:00:01.00 0:00:02.150 D  x\n"},
      {"adjacent marks give an empty event", "/d 1 0\nx\n/d 4 0\n\n  \n/d 10 0\n",
       "0:00:01.00 0:00:04.00 D  x\n0:00:04.00 0:00:10.00 D \n"},
      {"lines before the first mark are dropped", "Title\n/x\n/D 3 0\n\n/d 1 0\nHi\n/d 2 0\n",
       "0:00:01.00 0:00:02.00 D  Hi\n"},
      {"upper-case /D neither opens nor closes", "/d 1 0\nHi\n/D 5 0\nthere\n/d 8 0\n",
       "0:00:01.00 0:00:08.00 D  Hi there\n"},
      {"/c before a mark inside the text", "/d 1 0\nHi\n/c\n/d 5 0\nthere\n/d 8 0\n",
       "0:00:01.00 0:00:08.00 D  Hi there\n"},
      {"/c right after a mark", "/d 1 0\nHi\n/d 3 0\n/c\n/d 5 0\nthere\n/d 8 0\n",
       "0:00:01.00 0:00:03.00 D  Hi\n0:00:03.00 0:00:08.00 D  there\n"},
      {"empty lines keep the /c in force", "/d 1 0\nHi\n/c\n\n \t\n/d 5 0\n/d 8 0\n",
       "0:00:01.00 0:00:08.00 D  Hi\n"},
      {"a text line ends the /c", "/d 1 0\n/c\nHi\n/d 5 0\n", "0:00:01.00 0:00:05.00 D  Hi\n"},
      {"another command ends the /c", "/d 1 0\nHi\n/c\n/p\n/d 5 0\n", "0:00:01.00 0:00:05.00 D  Hi\n"},
      {"a bare slash ends the /c", "/d 1 0\nHi\n/c\n/\n/d 5 0\n", "0:00:01.00 0:00:05.00 D  Hi\n"},
      {"any command word starting with c counts", "/d 1 0\nHi\n/cont\n/d 5 0\n/d 6 0\n",
       "0:00:01.00 0:00:06.00 D  Hi\n"},
      {"/p keeps mark and text, /dx is a mark", "/d 1 0\nHi\n/p 7 7\n/dx\nthere\n/d 9 0\n",
       "0:00:01.00 0:00:00.00 D  Hi\n0:00:00.00 0:00:09.00 D  there\n"},
      {"text after the last mark is dropped", "/d 1 0\nHi\n/d 2 0\nlost\nalso lost", "0:00:01.00 0:00:02.00 D  Hi\n"},
      {"lines are trimmed, all line ends read", "  /d 1 2 \r\n\t Hello  \rworld\r\n  /d 2 3",
       "0:00:01.02 0:00:02.03 D  Hello world\n"},
      {"a NUL cuts a line", std::string("/d 1 0\nab\0cd\n/d\0 9\n/d 2 0\n", 23),
       "0:00:01.00 0:00:00.00 D  ab\n0:00:00.00 0:00:02.00 D \n"},
      {"several blanks before and between the numbers", "/d   7  \t 25\nx\n/d\t\t8 \t9\n",
       "0:00:07.25 0:00:08.09 D  x\n"},
      {"seconds may follow the d directly", "/d61 7\nx\n/d3600\t8\n", "0:01:01.07 1:00:00.08 D  x\n"},
      {"no white space after the seconds: hundredths 0", "/d 12\nx\n/d 12.50\ny\n/d\n",
       "0:00:12.00 0:00:12.00 D  x\n0:00:12.00 0:00:00.00 D  y\n"},
      {"extra words after the hundredths are ignored", "/d 1 2 3 4\nx\n/d 5 6xyz 7\n",
       "0:00:01.02 0:00:05.06 D  x\n"},
      {"a word without digits reads 0", "/d abc 5\nx\n/d 2 zz\n", "0:00:00.05 0:00:02.00 D  x\n"},
      {"negative values truncate toward zero", "/d -61 -5\nx\n/d -3725 3\n",
       "0:-1:-1.-5 -1:-2:-5.03 D  x\n"},
      {"wide times on either side keep every digit", "/d 1 1234\nx\n/d 2 123456789\ny\n/d 40000 0\n",
       "0:00:01.1234 0:00:02.123456789 D  x\n0:00:02.123456789 11:06:40.00 D  y\n"},
      {"huge numbers saturate", "/d 99999999999 99999999999\nx\n/d -99999999999 0\n",
       "596523:14:07.2147483647 -596523:-14:-8.00 D  x\n"},
      {"no mark at all", "Hello\n/c\n/D 1 0\n", ""},
      {"only one mark", "/d 1 0\nHello\n", ""},
      {"empty input", "", ""},
  };
  // Scripts that yield no event must still end with status 0, and with echo off nothing may reach
  // the console.
  for (const auto& c : cases) {
    const auto r = run_reader(translate_PAN, c.input);
    EXPECT_EQ(r.file, c.expected) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

TEST(Panimator, EchoShowsEveryEvent) {
  // The third mark closes an event without text, so the echo is checked for an empty event as
  // well.
  const auto r = run_reader(translate_PAN, "/d 1 0\nHi\n/d 2 0\n/d 3 0\n", true);
  EXPECT_EQ(r.file, "0:00:01.00 0:00:02.00 D  Hi\n0:00:02.00 0:00:03.00 D \n");
  EXPECT_EQ(r.console, r.file);
}

// One event's text may be far longer than any line: nothing is cut.
TEST(Panimator, LongEventTextIsKeptWhole) {
  // text gets its blank before each line, just as the reader joins them, and grows to 208890 bytes
  // in a single event.
  std::string input = "/d 0 0\n", text;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    input += line + "\n";
    text += " " + line;
  }
  // Without this closing mark the event would never be written.
  input += "/d 1 0\n";
  const auto r = run_reader(translate_PAN, input);
  EXPECT_EQ(r.file, "0:00:00.00 0:00:01.00 D " + text + "\n");
}

// A line beyond the line limit arrives in pieces; each piece is a line of
// its own, so the event joins them with a blank.
TEST(Panimator, OverlongLineArrivesInPieces) {
  // The run of a's fills the limit exactly, so the first piece ends without a line end and bbb
  // becomes the second. The blank between them in the expected text is not in the input.
  const std::string a(kLineLimit, 'a');
  const auto r = run_reader(translate_PAN, "/d 0 0\n" + a + "bbb\n/d 1 0\n");
  EXPECT_EQ(r.file, "0:00:00.00 0:00:01.00 D  " + a + " bbb\n");
}

}  // namespace
}  // namespace quorvex
