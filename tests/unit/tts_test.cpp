/*
 * Feeds small scripts of "start,stop,text" lines to a reader and compares everything it writes,
 * byte for byte, with the expected text. Most tests are tables of Case rows run through check; the
 * echo, saturation, long-line and real-file tests call the harness themselves. The rows pin down a
 * reader that holds back one accepted or blank line, since the start on the next line may still
 * shorten its stop. Comments and refused lines are not held: they go out at once behind "# ",
 * ahead of the line that waits. The end of input releases the held line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/reader_harness.h"

namespace quorvex {
namespace {

using testing::run_reader;

struct Case {
  const char* name;
  // With 0 the first word of the text goes inside the braces; with 1 the braces stay empty and the
  // text follows one blank, exactly as typed.
  int16_t format;
  std::string input;
  std::string expected;
  // The number of refused lines. It defaults to 0, so just the rows with bad lines spell it out;
  // ordinary comments do not count.
  int16_t status = 0;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // All rows share the expectations below, so the row's name has to be attached for a failure to
    // tell which one broke.
    SCOPED_TRACE(c.name);
    const auto r = run_reader(testing::reader_of(c.format), c.input, false);
    EXPECT_EQ(r.file, c.expected);
    EXPECT_EQ(r.status, c.status);
    // With echo off the console must stay empty even for rows with refused lines, which show up in
    // the file and the status alone.
    EXPECT_EQ(r.console, "");
  }
}

// A start equal to the held stop cuts nothing; one hundredth earlier does, as with 5.01 against
// 5.00. In "start reprinted" the typed 0:0:3.5 means 3 seconds and 5 hundredths, so the held stop
// becomes 0:00:03.05 while the line's own start stays as typed. A blank line takes the single held
// place, so the event before it is already written and keeps its stop of 5.00.
TEST(Tts, OverlapIsCutToTheNextStart) {
  check({
      {"overlap", 0, "0:00:01.00,0:00:05.00,A one\n0:00:03.00,0:00:06.00,B two\n",
       "0:00:01.00 0:00:03.00 {A} one\n0:00:03.00 0:00:06.00 {B} two\n"},
      {"overlap old", 1, "0:00:01.00,0:00:05.00,A one\n0:00:03.00,0:00:06.00,B two\n",
       "0:00:01.00 0:00:03.00 {} A one\n0:00:03.00 0:00:06.00 {} B two\n"},
      {"start at the stop", 0, "0:00:01.00,0:00:05.00,A one\n0:00:05.00,0:00:06.00,B two\n",
       "0:00:01.00 0:00:05.00 {A} one\n0:00:05.00 0:00:06.00 {B} two\n"},
      {"start after the stop", 1, "0:00:01.00,0:00:05.00,A one\r\n0:00:07.00,0:00:08.00,B two\r\n",
       "0:00:01.00 0:00:05.00 {} A one\n0:00:07.00 0:00:08.00 {} B two\n"},
      {"hundredths decide", 0, "0:00:01.00,0:00:05.01,A\n0:00:05.00,0:00:06.00,B\n",
       "0:00:01.00 0:00:05.00 {A}\n0:00:05.00 0:00:06.00 {B}\n"},
      // The held stop takes the start as the time it is, not as typed.
      {"start reprinted", 0, "0:00:01.00,0:00:05.00,A\n0:0:3.5,0:00:06.00,B\n",
       "0:00:01.00 0:00:03.05 {A}\n0:0:3.5 0:00:06.00 {B}\n"},
      {"blank line held between", 0, "0:00:01.00,0:00:05.00,A one\n\n0:00:03.00,0:00:06.00,B two\n",
       "0:00:01.00 0:00:05.00 {A} one\n\n0:00:03.00 0:00:06.00 {B} two\n"},
      {"comment overtakes the held line", 0,
       "0:00:01.00,0:00:05.00,A one\n  Note here \n0:00:03.00,0:00:06.00,B two\n",
       "# Note here\n0:00:01.00 0:00:03.00 {A} one\n0:00:03.00 0:00:06.00 {B} two\n"},
  });
}

// The first two commas each turn into one blank, and blanks typed around them stay, which is why
// "1:2:3.4,  1:02:04.00 ,X y" comes out with three blanks and then two. A word ends at white
// space, not at a comma, so "A,b,c,d,e,f,g,h,i" fits in the braces whole. In format 1 an empty
// text still leaves the blank after the braces.
TEST(Tts, TextPart) {
  check({
      {"blanks before the word go, after it stay", 0, "0:00:01.00,0:00:02.00,  Word \t rest, more\n",
       "0:00:01.00 0:00:02.00 {Word} \t rest, more\n"},
      {"old format keeps the text as typed", 1, "0:00:01.00,0:00:02.00,  Word \t rest, more\n",
       "0:00:01.00 0:00:02.00 {}   Word \t rest, more\n"},
      {"word alone", 0, "0:00:01.00,0:00:02.00,Word\n", "0:00:01.00 0:00:02.00 {Word}\n"},
      {"nothing after the second comma", 0, "0:00:01.00,0:00:02.00,\n", "0:00:01.00 0:00:02.00 {}\n"},
      {"nothing after the second comma, old", 1, "0:00:01.00,0:00:02.00,\n", "0:00:01.00 0:00:02.00 {} \n"},
      {"blanks typed in the fields stay", 0,
       "0:00:01.00                              ,0:00:02.00,A b\n0:00:03.00,0:00:04.00                    ,A b\n",
       "0:00:01.00                               0:00:02.00 {A} b\n0:00:03.00 0:00:04.00                     {A} b\n"},
      {"commas after the second belong to the text", 0, "0:00:05.00,0:00:06.00,A,b,c,d,e,f,g,h,i\n",
       "0:00:05.00 0:00:06.00 {A,b,c,d,e,f,g,h,i}\n"},
      {"long lines without a text part", 0,
       "0:00:07.00 and some more words after the start\n0:00:08.00,0:00:09.00 and words making it long\n",
       "0:00:07.00 and some more words after the start\n0:00:08.00 0:00:09.00 and words making it long\n"},
      {"times copied as typed", 0, "1:2:3.4,  1:02:04.00 ,X y\n", "1:2:3.4   1:02:04.00  {X} y\n"},
      {"high bytes are comments", 0, "\xC3\xA9t\xC3\xA9\n", "# \xC3\xA9t\xC3\xA9\n"},
  });
}

// A line without a second comma needs at least 21 characters, the length of two ten-character
// times and a comma; with 20 it is refused. In "remembered stop" the start 4.00 is compared with
// 5.00, the stop of the last line that had a text part, and not with the bare line's own 3.00. The
// bare line's stop therefore moves later, from 3.00 to 4.00.
TEST(Tts, LinesWithoutTextPartAndBadLines) {
  check({
      {"21 characters pass whole", 0, "0:00:01.00,0:00:02.00\n", "0:00:01.00 0:00:02.00\n"},
      {"20 characters are bad", 0, "0:00:01.00,0:00:02.0\n", "# 0:00:01.00,0:00:02.0\n", 1},
      {"no comma, long", 0, "0:00:01.00 and some words\n", "0:00:01.00 and some words\n"},
      {"no comma, short", 0, "0:00:01.00 words\n", "# 0:00:01.00 words\n", 1},
      {"start refused", 0, "0:00:01.100,0:00:02.00,A\n", "# 0:00:01.100,0:00:02.00,A\n", 1},
      {"stop refused", 1, "0:00:01.00,x0:00:02.00,A\n", "# 0:00:01.00,x0:00:02.00,A\n", 1},
      {"stop missing", 0, "0:00:01.00,,A b c d e f g h\n", "# 0:00:01.00,,A b c d e f g h\n", 1},
      {"bad lines counted, held line kept", 0,
       "0:00:01.00,0:00:05.00,A\n0:00:02\n9\n0:00:03.00,0:00:06.00,B\n",
       "# 0:00:02\n# 9\n0:00:01.00 0:00:03.00 {A}\n0:00:03.00 0:00:06.00 {B}\n", 2},
      // The bare line is corrected as held, but does not move the remembered stop.
      {"remembered stop", 0, "0:00:01.00,0:00:05.00,A x\n0:00:02.00,0:00:03.00\n0:00:04.00,0:00:06.00,B y\n",
       "0:00:01.00 0:00:05.00 {A} x\n0:00:02.00 0:00:04.00\n0:00:04.00 0:00:06.00 {B} y\n"},
      {"bare line does not cut the held one", 0, "0:00:01.00,0:00:05.00,A x\n0:00:02.00,0:00:03.00\n",
       "0:00:01.00 0:00:05.00 {A} x\n0:00:02.00 0:00:03.00\n"},
  });
}

// White space alone counts as a blank line and is written as an empty one. A comment that already
// starts with "#" still gets the prefix, giving "# # x". The last two rows check that the end of
// input writes what is held and supplies a missing line end.
TEST(Tts, InputsWithoutEvents) {
  check({
      {"empty", 0, "", ""},
      {"blank lines", 0, "\n \r\n\t\n", "\n\n\n"},
      {"comments overtake a held blank", 1, "Title\n\n# x\n", "# Title\n# # x\n\n"},
      {"last held blank line", 0, "0:00:01.00,0:00:02.00,A\n\n", "0:00:01.00 0:00:02.00 {A}\n\n"},
      {"no line end at the end", 0, "0:00:01.00,0:00:02.00,A", "0:00:01.00 0:00:02.00 {A}\n"},
  });
}

// Held lines whose stop time is not typed in the ten-character form: the
// stop text is replaced whole, the rest of the line stays as typed.
TEST(Tts, CorrectionOfOtherWidths) {
  // The new stop may be longer than the old: 0:0:2.0 has seven characters and its replacement
  // 0:00:01.05 has ten, so the tail must shift. The ten-hour row needs its bare middle line: that
  // line's ten-character stop is held while the remembered stop is still 11:00:00.00, so the start
  // 10:00:00.00 counts as earlier and its eleven characters go in.
  check({
      {"two-digit hour", 0, "00:00:01.00,00:00:05.00,A x\n0:00:03.00,0:00:06.00,B\n",
       "00:00:01.00 0:00:03.00 {A} x\n0:00:03.00 0:00:06.00 {B}\n"},
      {"blank after the comma", 0, "0:00:01.00, 0:00:05.00,A x\n0:00:03.00,0:00:06.00,B\n",
       "0:00:01.00  0:00:03.00 {A} x\n0:00:03.00 0:00:06.00 {B}\n"},
      {"short held line grows", 0, "0:0:1.0,0:0:2.0,\n0:0:1.5,0:0:3.0,\n",
       "0:0:1.0 0:00:01.05 {}\n0:0:1.5 0:0:3.0 {}\n"},
      // A held line that comments overtook is cut where it waits.
      {"held line grows after a comment", 0, "0:0:1.0,0:0:2.0,\nNote\n0:0:1.5,0:0:3.0,\n",
       "# Note\n0:0:1.0 0:00:01.05 {}\n0:0:1.5 0:0:3.0 {}\n"},
      {"ten hours and more", 1, "10:00:00.00,10:00:05.00,A\n10:00:03.00,10:00:06.00,B\n",
       "10:00:00.00 10:00:03.00 {} A\n10:00:03.00 10:00:06.00 {} B\n"},
      // A ten-character stop cut to a start of ten hours takes the whole start.
      {"ten-hour start into a ten-character stop", 0,
       "0:00:01.00,11:00:00.00,A\n0:00:02.00,0:00:03.00\n10:00:00.00,10:00:01.00,B\n",
       "0:00:01.00 11:00:00.00 {A}\n0:00:02.00 10:00:00.00\n10:00:00.00 10:00:01.00 {B}\n"},
      // Ten-character times: the same bytes as replacing columns 11 to 20.
      {"junk after a ten-character stop", 0, "0:00:01.00,0:00:05.00x,A\n0:00:03.00,0:00:06.00,B\n",
       "0:00:01.00 0:00:03.00x {A}\n0:00:03.00 0:00:06.00 {B}\n"},
      // Lines built in buffers that held longer ones, grown by a correction.
      {"after a long line", 0,
       "0:00:01.00,0:00:09.00,W " + std::string(200, 'x') + "\n0:0:1.0,0:0:2.0,\n0:0:1.5,0:0:3.0,A\n0:00:02.00,0:00:04.00,B\n",
       "0:00:01.00 0:00:01.00 {W} " + std::string(200, 'x') +
           "\n0:0:1.0 0:00:01.05 {}\n0:0:1.5 0:00:02.00 {A}\n0:00:02.00 0:00:04.00 {B}\n"},
      // A line kept whole for want of commas has no stop field to correct.
      {"held line without a comma", 0,
       "0:00:01.00,0:00:09.00,A\n0:00:02.00 0:00:05.00 words\n0:00:03.00,0:00:06.00,B\n",
       "0:00:01.00 0:00:09.00 {A}\n0:00:02.00 0:00:05.00 words\n0:00:03.00 0:00:06.00 {B}\n"},
  });
}

// Each time is read from its field's first byte on, whatever separates its
// fields (a comma too); the fields themselves end at the commas. The times'
// values show where they cut a held stop.
TEST(Tts, TimeFields) {
  // In "0,00,01.00,0:00:02.00,A b" the times are read on across the commas, yet the fields printed
  // are just "0" and "00", and everything from "01.00" to the next blank is the word. A stop of
  // 0:99:00.00 equals 1:39:00.00, so the start 1:38:59.00 is one second earlier and cuts it. A
  // stop before its own start, as on line C of "hours", passes unchanged.
  check({
      {"any separators", 0, "0.00;01-00,0/00 02x00,A b\n", "0.00;01-00 0/00 02x00 {A} b\n"},
      {"comma as a separator in the start", 0, "0,00,01.00,0:00:02.00,A b\n", "0 00 {01.00,0:00:02.00,A} b\n"},
      {"comma as a separator in the stop", 0, "0:00:01.00,0,00:02.00,A b\n", "0:00:01.00 0 {00:02.00,A} b\n"},
      {"a digit more in the start", 0, "0:00:01.001,0:00:02.00,A b\n", "0:00:01.001 0:00:02.00 {A} b\n"},
      {"a digit more in the stop", 1, "0:00:01.00,0:00:02.001,A b\n", "0:00:01.00 0:00:02.001 {} A b\n"},
      {"a letter for a digit", 0, "0:00:01.00,0:0a:02.00,A b\n", "# 0:00:01.00,0:0a:02.00,A b\n", 1},
      {"no comma after the stop", 0, "0:00:01.00,0:00:02.00 A,b\n", "0:00:01.00 0:00:02.00 A {b}\n"},
      {"comma right after the second", 0, "0:00:01.00,0:00:02.00,,x y\n", "0:00:01.00 0:00:02.00 {,x} y\n"},
      {"hours", 0, "0:00:01.00,9:59:59.99,A\n9:59:59.98,9:59:59.99,B\n9:59:59.99,0:00:00.00,C\n",
       "0:00:01.00 9:59:59.98 {A}\n9:59:59.98 9:59:59.99 {B}\n9:59:59.99 0:00:00.00 {C}\n"},
      {"minutes and seconds past 59", 0,
       "0:00:01.00,0:10:00.00,A\n0:09:59.99,0:99:00.00,B\n1:38:59.00,1:39:00.00,C\n1:39:00.00,1:39:01.00,D\n",
       "0:00:01.00 0:09:59.99 {A}\n0:09:59.99 1:38:59.00 {B}\n1:38:59.00 1:39:00.00 {C}\n1:39:00.00 1:39:01.00 {D}\n"},
      {"short stop, ten-character start", 0, "0:00:01.00,0:0:5.0,A\n0:00:04.99,0:00:06.00,B\n",
       "0:00:01.00 0:00:04.99 {A}\n0:00:04.99 0:00:06.00 {B}\n"},
  });
}

// Echoed lines come in the file's order, comments before the line they overtake.
TEST(Tts, EchoOfCommentsBeforeAHeldLine) {
  const auto r = run_reader(testing::reader_of(0), "0:00:01.00,0:00:05.00,A one\nNote\n# more\n0:00:02.00,0:00:06.00,B two\n",
                            true);
  EXPECT_EQ(r.file, "# Note\n# # more\n0:00:01.00 0:00:02.00 {A} one\n0:00:02.00 0:00:06.00 {B} two\n");
  // The console must match the order of writing, not of reading: both comments come first, then
  // the event with its stop already cut to 2.00.
  EXPECT_EQ(r.console, r.file);
}

TEST(Tts, EchoShowsEveryLine) {
  // One line of each kind: comment, event, refused line, blank and a second event. The blank line
  // releases the first event, so its stop stays 5.00 although the next start is 3.00.
  const std::string input = "Title\n0:00:01.00,0:00:05.00,A one\n0:00:02\n\n0:00:03.00,0:00:06.00,B two\n";
  const auto r = run_reader(testing::reader_of(0), input, true);
  EXPECT_EQ(r.file, "# Title\n# 0:00:02\n0:00:01.00 0:00:05.00 {A} one\n\n0:00:03.00 0:00:06.00 {B} two\n");
  EXPECT_EQ(r.console, r.file);
  EXPECT_EQ(r.status, 1);
}

TEST(Tts, BadLineCountSaturates) {
  std::string input;
  // 33000 refused lines exceed 32767, the largest value of the 16-bit status; a count that wrapped
  // would turn negative.
  for (int k = 0; k < 33000; ++k) input += "1\n";
  input += "0:00:01.00,0:00:02.00,A\n";
  const auto r = run_reader(testing::reader_of(0), input, false);
  EXPECT_EQ(r.status, 32767);
  // Every refused line is still written after the count stops: "# 1" and its line end make 4
  // bytes, and the closing event line makes 26.
  EXPECT_EQ(r.file.size(), 33000 * 4 + 26u);
}

// One line near the line limit keeps its text whole, however long.
TEST(Tts, LongTextLine) {
  const std::string text(16000, 'x');
  const auto r = run_reader(testing::reader_of(0), "0:00:01.00,0:00:02.00,W " + text + "\n", false);
  EXPECT_EQ(r.file, "0:00:01.00 0:00:02.00 {W} " + text + "\n");
}

// Into a real file, many blocks long: the same bytes as in memory.
TEST(Tts, WritesTheSameIntoAFile) {
  std::string input;
  for (int k = 0; k < 3000; ++k) {
    // Seconds run from 10 to 59, so the times keep their ten characters. When they fall back from
    // 59 to 10, the new start lies before the held stop of 59.90 and forces a correction.
    const std::string sec = std::to_string(10 + k % 50);
    input += "0:00:" + sec + ".00,0:00:" + sec + ".90,Name" + std::to_string(k) + " some text of the line\n";
    if (k % 7 == 0) input += "Note " + std::to_string(k) + "\n";
    // The second of these lines has 15 characters and no text part, so it is refused and overtakes
    // the blank line held just before it.
    if (k % 11 == 0) input += "\n0:0:1.0,0:0:9.5\n";
  }
  const auto r = run_reader(testing::reader_of(0), input, false);
  // Guards the test itself: 3000 event lines of at least 52 bytes pass 131072, and a shorter
  // result would no longer exercise a long file.
  ASSERT_GT(r.file.size(), size_t{1} << 17);
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing both long texts.
  EXPECT_TRUE(testing::run_reader_to_file(testing::reader_of(0), input, "tts_file") == testing::host_text(r.file));
}

}  // namespace
}  // namespace quorvex
