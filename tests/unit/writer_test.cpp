/*
 * Checks the text that reaches a file and its console echo. Each test builds an Output over two
 * in-memory sinks, writes through it, then takes the contents of both and compares them with
 * literal or assembled text. The echo flag given to Output decides whether the console receives
 * anything, so most cases run with it both off and on.
 */
#include "output/lines.h"
#include "output/output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "output/sink.h"

namespace quorvex {
namespace {

TEST(Writer, MakecommentEchoesOnlyWhenAsked) {
  for (bool echo : {false, true}) {
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, echo);
    makecomment("Hello", out);
    makecomment("", out);
    // The closing newline is added whatever the text ends with, so two newlines in the argument
    // become three in the output, and the empty text above still gives "# " and a newline.
    makecomment("two\n\n", out);
    const std::string written = file.take_contents();
    EXPECT_EQ(written, "# Hello\n# \n# two\n\n\n");
    EXPECT_EQ(console.take_contents(), echo ? written : "");
  }
}

TEST(Writer, LinesWrittenInPlaceAreEchoedLikePut) {
  for (bool echo : {false, true}) {
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, echo);
    out.put("a\n");
    // The 10 is room, not length: only the two bytes up to the pointer given to commit may appear.
    // The puts on either side show that the order holds in both sinks.
    LineRoom room(out, 10);
    char* p = room.begin();
    *p++ = 'b';
    *p++ = '\n';
    room.commit(p);
    out.put("c\n");
    const std::string written = file.take_contents();
    EXPECT_EQ(written, "a\nb\nc\n");
    EXPECT_EQ(console.take_contents(), echo ? written : "");
  }
}

TEST(Writer, LineBuildersJoinTheirPieces) {
  // Texts of every width around the short copies, and one past the sink's slack for a line.
  const std::string long_text(20000, 'x');
  struct Case {
    const char* name;
    void (*write)(Output&, std::string_view);
    std::string (*want)(std::string_view);
  };
  // The lambdas capture nothing, so they convert to the plain function pointers in Case. Each
  // writer is paired with an independent way of building the same line.
  const std::vector<Case> cases = {
      {"plain line", [](Output& o, std::string_view t) { put_line(o, {"a", "", t, "b"}); },
       [](std::string_view t) { return std::string("a").append(t).append("b\n"); }},
      {"event line",
       [](Output& o, std::string_view t) { put_event(o, Clock::of_tenths(10), Clock::of_tenths(20), {"D ", t}); },
       [](std::string_view t) { return std::string("0:00:01.00 0:00:02.00 D ").append(t).append("\n"); }},
      {"event without rest", [](Output& o, std::string_view) { put_event(o, Clock::of_tenths(1), Clock::of_tenths(2), {}); },
       [](std::string_view) { return std::string("0:00:00.10 0:00:00.20 \n"); }},
      {"style directive",
       [](Output& o, std::string_view t) {
         // Flags, letters and numbers follow one another without separators; one blank then
         // precedes the text.
         StyleDirective(1).flag("SB").letter("J", 'C').number("HL", 5).number("HR", -95).put(o, t);
       },
       [](std::string_view t) { return std::string("#D1 SBJCHL5HR-95 ").append(t).append("\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool crlf : {false, true}) {
      Sink file = Sink::memory(crlf), console = Sink::memory();
      Output out(file, console, true);
      std::string want, in_file;
      for (size_t width : {0, 1, 7, 16, 17, 20000}) {
        const std::string_view text = std::string_view(long_text).substr(0, width);
        c.write(out, text);
        const std::string line = c.want(text);
        want += line;
        // Drops the line's own newline and adds the file's ending, so "ab\n" is expected as
        // "ab\r\n" when crlf is set. The console sink is made without crlf, hence the separate
        // want.
        in_file.append(line, 0, line.size() - 1).append(crlf ? "\r\n" : "\n");
      }
      // Compared after all widths, so bytes lost or repeated between successive lines show up too.
      EXPECT_EQ(console.take_contents(), want);
      EXPECT_EQ(file.take_contents(), in_file);
    }
  }
}

TEST(Writer, HeaderBlockAndItsConsoleForm) {
  Sink file = Sink::memory(), console = Sink::memory();
  Output out(file, console, true);
  write_header(out);
  const std::string head = std::string(fheader());
  const std::string written = file.take_contents();
  EXPECT_EQ(written, head +
                         "#TimeRes 100 (to specify time units of 1/100 sec)\n"
                         "#Shift 0     (1st shift is global, others are local to lines following them)\n"
                         "#Ramp 0\n\n");
  // The console form leaves out the Shift and Ramp lines but keeps the closing blank line.
  EXPECT_EQ(console.take_contents(), head + "#TimeRes 100 (to specify time units of 1/100 sec)\n\n");

  // Lines 3 and 4 put "Internet:" and "WWW:" in column 19, the addresses in column 29.
  std::istringstream lines(head);
  std::string l1, l2, l3, l4, l5;
  std::getline(lines, l1);
  std::getline(lines, l2);
  std::getline(lines, l3);
  std::getline(lines, l4);
  std::getline(lines, l5);
  EXPECT_EQ(l1, "# Quenza script file");
  EXPECT_TRUE(l2.starts_with("# For information about Quenza, contact "));
  // find counts from 0, so 18 is column 19.
  EXPECT_EQ(l3.find("Internet: "), 18u);
  EXPECT_EQ(l4.find("WWW:"), 18u);
  // The search starts at 22, just past the four characters of "WWW:" at 18.
  EXPECT_EQ(l4.find_first_not_of(' ', 22), 28u);
  EXPECT_EQ(l4.substr(0, 18), "#" + std::string(17, ' '));
  EXPECT_EQ(l5, "");

  // Without echo the console stays empty, while the file must match the echoed run byte for byte.
  Sink quiet_file = Sink::memory(), quiet_console = Sink::memory();
  Output quiet(quiet_file, quiet_console, false);
  write_header(quiet);
  EXPECT_EQ(quiet_console.take_contents(), "");
  EXPECT_EQ(quiet_file.take_contents(), written);
}

}  // namespace
}  // namespace quorvex
