/*
 * Holds HeldEvent, the store for one output line whose stop time may still change, to the exact
 * bytes it writes, and typed_time to the span it finds in a stop field. A line goes in through
 * hold, hold_times or hold_plain, cut_stop may then replace its stop time, and write passes it to
 * an Output and leaves nothing held. The Output stands on memory sinks, so take_contents shows
 * what came out and empties the sink for the next check.
 */
#include "readers/held.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/lines.h"
#include "output/output.h"
#include "output/sink.h"

namespace quorvex {
namespace {

TEST(TypedTime, WhereTheTimeInAStopFieldLies) {
  struct Case {
    const char* name;
    std::string field;
    // The span is half open: end is the index just past the last byte of the time, so begin equals
    // end where there is no time at all.
    size_t begin, end;
  };
  // In "0:00:05. +7 z" the first eight bytes run up to the point, and the blank, the sign and the
  // 7 still count as the fraction, so the end is 11. Blanks in front move begin instead: two of
  // them turn 0 to 10 into 2 to 12.
  const std::vector<Case> cases = {
      {"ten characters", "0:00:05.00", 0, 10},
      {"blanks before stay outside", "  0:00:05.00", 2, 12},
      {"blanks and junk after stay outside", "0:00:05.00 x", 0, 10},
      {"letters after the fraction", "0:00:05.00x,y", 0, 10},
      {"short fields", "0:0:5.0", 0, 7},
      {"wide fields", "12:345:6789.12345", 0, 17},
      {"any separators", "1.2 3;4", 0, 7},
      {"blanks and a sign before the fraction digits", "0:00:05. +7 z", 0, 11},
      {"a minus sign", "0:00:05.-7", 0, 10},
      {"no fraction digits", "0:00:05.x", 0, 8},
      {"ends inside the fields", "0:00", 0, 4},
      {"ends after a separator", "0:00:", 0, 5},
      {"a separator is any byte", "0::05.00", 0, 8},
      {"blank only", "  ", 2, 2},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TypedTime t = typed_time(c.field);
    EXPECT_EQ(t.begin, c.begin);
    EXPECT_EQ(t.end, c.end);
  }
}

// What one held line becomes when it is cut (or not) and written.
TEST(HeldEvent, HoldCutAndWrite) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*hold)(HeldEvent&);
    const char* cut;  // null: none
    std::string written;
  };
  // A cut replaces only the span of the time. The stop "  0:00:05.00" cut to 0:00:03.00 leaves
  // three blanks in the line, the separator and the two that were typed. A plain line has no stop
  // field, so a cut leaves it alone even when it looks like an event.
  const std::vector<Case> cases = {
      {"event", [](HeldEvent& h) { h.hold("0:00:01.00", "0:00:05.00", {"{A}", " one"}); }, nullptr,
       "0:00:01.00 0:00:05.00 {A} one\n"},
      {"event without rest pieces", [](HeldEvent& h) { h.hold("1", "2", {}); }, nullptr, "1 2 \n"},
      {"event cut", [](HeldEvent& h) { h.hold("0:00:01.00", "0:00:05.00", {"{A} one"}); }, "0:00:03.00",
       "0:00:01.00 0:00:03.00 {A} one\n"},
      {"cut keeps the blanks before the time", [](HeldEvent& h) { h.hold("0:00:01.00", "  0:00:05.00", {"{}"}); },
       "0:00:03.00", "0:00:01.00   0:00:03.00 {}\n"},
      {"cut keeps what follows the time", [](HeldEvent& h) { h.hold("0:00:01.00", "0:00:05.00x ", {"{}"}); },
       "0:00:03.00", "0:00:01.00 0:00:03.00x  {}\n"},
      {"cut grows a short stop", [](HeldEvent& h) { h.hold("0:0:1.0", "0:0:2.0", {"{}"}); }, "0:00:01.05",
       "0:0:1.0 0:00:01.05 {}\n"},
      {"cut shrinks a wide stop", [](HeldEvent& h) { h.hold("0", "00:00:05.000", {"{B} x"}); }, "0:00:03.00",
       "0 0:00:03.00 {B} x\n"},
      {"cut to ten hours", [](HeldEvent& h) { h.hold("0:00:01.00", "11:00:00.00", {"{}"}); }, "10:00:00.00",
       "0:00:01.00 10:00:00.00 {}\n"},
      {"times", [](HeldEvent& h) { h.hold_times("0:00:01.00", "0:00:02.00"); }, nullptr, "0:00:01.00 0:00:02.00\n"},
      {"times cut", [](HeldEvent& h) { h.hold_times("0:00:02.00", "0:00:03.00 and words"); }, "0:00:02.50",
       "0:00:02.00 0:00:02.50 and words\n"},
      {"plain", [](HeldEvent& h) { h.hold_plain("0:00:01.00 0:00:05.00 words"); }, nullptr,
       "0:00:01.00 0:00:05.00 words\n"},
      {"plain is not cut", [](HeldEvent& h) { h.hold_plain("0:00:01.00 0:00:05.00 words"); }, "0:00:03.00",
       "0:00:01.00 0:00:05.00 words\n"},
      {"empty plain line", [](HeldEvent& h) { h.hold_plain(""); }, "0:00:03.00", "\n"},
      {"an empty stop has nothing to cut", [](HeldEvent& h) { h.hold("1", "", {"x"}); }, "0:00:03.00", "1  x\n"},
      {"nothing held", [](HeldEvent&) {}, "0:00:03.00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, false);
    HeldEvent held;
    c.hold(held);
    // An empty plain line counts as held, since it still writes "\n"; the one case that expects no
    // output is the one that holds nothing.
    EXPECT_EQ(held.held(), !c.written.empty());
    if (c.cut) held.cut_stop(c.cut);
    held.write(out);
    EXPECT_EQ(file.take_contents(), c.written);
    EXPECT_FALSE(held.held());
    held.write(out);  // nothing is held any more
    EXPECT_EQ(file.take_contents(), "");
  }
}

// Lines written while one is held go out before it, on the console too.
TEST(HeldEvent, CommentsOvertakeTheHeldLine) {
  for (bool echo : {false, true}) {
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, echo);
    HeldEvent held;
    held.hold("0:00:01.00", "0:00:05.00", {"{A} one"});
    // The comment goes straight to the Output while the event waits, so both notes come out first
    // although the event was held before them.
    makecomment("Note", out);
    held.cut_stop("0:00:03.00");
    makecomment("More", out);
    held.write(out);
    held.hold_plain("");
    held.write(out);
    const std::string written = file.take_contents();
    EXPECT_EQ(written, "# Note\n# More\n0:00:01.00 0:00:03.00 {A} one\n\n");
    EXPECT_EQ(console.take_contents(), echo ? written : "");
  }
}

// One held line after another in the same buffer: a short line after a
// long one, a cut that grows a line past the longest so far, and a line
// that takes more than the buffer has ever held.
TEST(HeldEvent, LinesOneAfterAnother) {
  Sink file = Sink::memory(), console = Sink::memory();
  Output out(file, console, false);
  HeldEvent held;
  const std::string long_text(300, 'x');
  std::string expected;

  // The 300 bytes of text make the next, much shorter line show any bytes left over from this one.
  held.hold("0:00:01.00", "0:00:09.00", {"{W} ", long_text});
  held.write(out);
  expected += "0:00:01.00 0:00:09.00 {W} " + long_text + "\n";

  held.hold("0:0:1.0", "0:0:2.0", {"{}"});
  // The new time has ten bytes where "0:0:2.0" has seven, so the line grows by three.
  held.cut_stop("0:00:01.05");
  held.write(out);
  expected += "0:0:1.0 0:00:01.05 {}\n";

  held.hold_times("1", "2:3:4.5");
  held.cut_stop("0:00:01.50");
  held.cut_stop("0:00:01.25");  // a second cut replaces the first
  held.write(out);
  expected += "1 0:00:01.25\n";

  const std::string longer(20000, 'y');
  // The long tail is part of the stop field here, and the cut has to move all 20000 bytes of it
  // along by three without losing any.
  held.hold_times("0:0:1.0", "0:0:2.0 " + longer);
  held.cut_stop("0:00:01.05");
  held.write(out);
  expected += "0:0:1.0 0:00:01.05 " + longer + "\n";

  held.hold_plain("after");
  held.write(out);
  expected += "after\n";

  EXPECT_EQ(file.take_contents(), expected);
}

}  // namespace
}  // namespace quorvex
