// What each reader tells of the lines it could not convert as they stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_harness.h"

namespace quorvex {
namespace {

using namespace std::string_literals;
using testing::reader_of;
using testing::run_reader;

// The enum is local to this file, so reader_of, which comes from the harness header, works from
// the number alone. A changed value would send its rows to a different reader.
enum Format : int16_t { kTts = 0, kTt = 1, kPjs = 2, kTim = 3, kPan = 4, kSb = 5, kZeg = 6, kScr = 7, kSsa = 8, kSub = 9 };

TEST(Warnings, EachReaderTellsItsFaultyLines) {
  struct Case {
    const char* what;
    Format format;
    std::string input;
    std::vector<std::string> warnings;
  };
  // Ends the warnings for lines that survive in the output as comments. Other warnings say what
  // happens instead, such as "left out" or "read as 0", so the suffix goes only on those rows. It
  // brings its own newline.
  const std::string kept = ": kept as a comment\n";
  const std::vector<Case> cases = {
      {"clean TurboTitle", kTts, "Title\n0:00:01.00,0:00:02.00,A hi\n", {}},
      {"TurboTitle bad line", kTts, "0:00:01.00,0:00:02.00,A hi\n1x\n",
       {"2: warning: not an event line (start,stop,text)" + kept}},
      {"TurboTitle stop before start", kTt, "0:00:05.00,0:00:02.00,hi\n",
       {"1: warning: stop time before start time\n"}},
      {"TurboTitle stop cut before start by a later event", kTts,
       "0:00:05.00,0:00:09.00,A one\n0:00:03.00,0:00:04.00,B two\n",
       {"1: warning: stop time before start time\n"}},
      {"timed pair without a quote", kPjs, "60,70,unquoted\n", {"1: warning: timed line without a double quote" + kept}},
      {"generic timed stop before start", kTim, "\n70,60,\"x\"\n", {"2: warning: stop time before start time\n"}},
      {"Panimator", kPan, "intro\n/d 1 0\nHello\n/d x y\n/d 5 0\nlast words\n",
       {"1: warning: text before the first time mark: left out\n",
        "4: warning: time mark without its seconds: read as 0\n",
        "6: warning: text after the last time mark has no stop time: left out\n"}},
      {"Subtitle cut short", kSb, "1\n2\n3\n4\n0\n0\nx\n0\n0\n5\nHello\n",
       {"7: warning: time line without a number: read as 0\n",
        "11: warning: the input ends inside a record's text: its missing lines are empty\n"}},
      {"Subtitle cut before its text", kSb, "1\n2\n3\n4\n0\n", {"5: warning: the input ends inside a record: the record is left out\n"}},
      {"ZeroG bad events", kZeg, "E\nE 1\nE 1 0:00:01.00\nE 1 0:00:01.00 0:00:02.00\nE 1 1.00 2.00 Nobody\n"
       "E 1 1.00 2.00 DEFAULT Bob\nE 1 1.00 2.00 Nobody Bob hi\n",
       {"1: warning: event line without its fields" + kept, "2: warning: event line without a start time" + kept,
        "3: warning: event line without a stop time" + kept, "4: warning: event line without a style" + kept,
        "5: warning: event line without a voice" + kept, "6: warning: event line without a text" + kept,
        "7: warning: event line naming a style not defined above it" + kept}},
      {"ZeroG short definitions", kZeg, "C1 (255 128)\nF\nS Title Arial 0 64 576 400 460 1 1 15 0 0 10 10 1\n"
       "C1 (255 128 0)\nF Arial 24\nS Title Arial 0 64 576 400 460 1 1 15 0 0 10 10 1.50 0\n",
       {"1: warning: palette line not of the shape C n (r g b): what is missing reads as 0\n",
        "2: warning: font line without a name: it names the default font\n",
        "3: warning: style line with fields missing: they read as 0\n"}},
      {"ZeroG font table full", kZeg, "F a\nF b\nF c\nF d\nF e\nF f\nF g\nF h\nF i\nF j\n",
       {"10: warning: font table full (10 fonts)" + kept}},
      {"MacSubtitler", kScr, "title\n/10\nHello\n/x\n/20\nafter\n",
       {"1: warning: text before the first time mark: left out\n",
        "4: warning: a \"/\" line that is not a time mark: left out\n",
        "6: warning: text after the last time mark has no stop time: left out\n"}},
      {"SubStation Alpha", kSsa, "[Events]\nDialogue: garbage\nStyle: a,b\n[V4 Styles]\nFormat: Name, Fontname\nStyle: a\n"
       "Dialogue: 0,x,0:00:02.00,*Default,,0,0,0,,hi\nTitle: no kind of line\n",
       {"2: warning: event line without its ten fields" + kept, "3: warning: style line without its 15 fields" + kept,
        "6: warning: style line with fewer fields than its Format line names" + kept,
        "7: warning: event time not of the shape H:MM:SS.FF: read as 0\n"}},
      {"SubStation Alpha 20 KB line", kSsa, "Dialogue: 0,0:00:01.00,0:00:02.00,*Default,,0,0,0,," + std::string(20000, 'x') + "\n",
       {"1: warning: line longer than 16384 bytes: the rest is read as further lines\n"}},
      {"SubSonic", kSub, "3 abc bad\n1 1.00 one\n2 2.00 two\n1 1.50\n",
       {"1: warning: numbered line without a time (seconds.hundredths)" + kept,
        "3: warning: no later line with this start line's number: its stop time is 0\n"}},
      {"SubSonic stop line with zero time", kSub, "1 5.00 one\n1 0.00\n", {"1: warning: stop time before start time\n"}},
      {"long line and NUL byte", kPjs, "1,2,\"" + std::string(16400, 'x') + "\"\n3,4,\"a\0b\"\n"s,
       {"1: warning: line longer than 16384 bytes: the rest is read as further lines\n",
        "2: warning: NUL byte: the rest of the line is left out\n"}},
  };
  // The row with the long line and the NUL byte also fixes how lines are counted. Its first line
  // has 5 + 16400 + 1 = 16406 bytes and is read in two pieces, yet the line after it is still
  // number 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_reader(reader_of(c.format), c.input).warnings, c.warnings);
  }
}

}  // namespace
}  // namespace quorvex
