#include "output/lines.h"
#include "output/output.h"

#include <gtest/gtest.h>

#include <sstream>

#include "output/sink.h"

namespace quorvex {
namespace {

TEST(Writer, MakecommentEchoesOnlyWhenAsked) {
  for (bool echo : {false, true}) {
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, echo);
    makecomment("Hello", out);
    makecomment("", out);
    makecomment("two\n\n", out);
    EXPECT_EQ(file.contents(), "# Hello\n# \n# two\n\n\n");
    EXPECT_EQ(console.contents(), echo ? file.contents() : "");
  }
}

TEST(Writer, LinesWrittenInPlaceAreEchoedLikePut) {
  for (bool echo : {false, true}) {
    Sink file = Sink::memory(), console = Sink::memory();
    Output out(file, console, echo);
    out.put("a\n");
    char* p = out.room(10);
    p[0] = 'b';
    p[1] = '\n';
    out.commit(2);
    out.put("c\n");
    EXPECT_EQ(file.contents(), "a\nb\nc\n");
    EXPECT_EQ(console.contents(), echo ? file.contents() : "");
  }
}

TEST(Writer, HeaderBlockAndItsConsoleForm) {
  Sink file = Sink::memory(), console = Sink::memory();
  Output out(file, console, true);
  write_header(out);
  const std::string head = std::string(fheader());
  EXPECT_EQ(file.contents(), head +
                                 "#TimeRes 100 (to specify time units of 1/100 sec)\n"
                                 "#Shift 0     (1st shift is global, others are local to lines following them)\n"
                                 "#Ramp 0\n\n");
  EXPECT_EQ(console.contents(), head + "#TimeRes 100 (to specify time units of 1/100 sec)\n\n");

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
  EXPECT_EQ(l3.find("Internet: "), 18u);
  EXPECT_EQ(l4.find("WWW:"), 18u);
  EXPECT_EQ(l4.find_first_not_of(' ', 22), 28u);
  EXPECT_EQ(l4.substr(0, 18), "#" + std::string(17, ' '));
  EXPECT_EQ(l5, "");

  Sink quiet_file = Sink::memory(), quiet_console = Sink::memory();
  Output quiet(quiet_file, quiet_console, false);
  write_header(quiet);
  EXPECT_EQ(quiet_console.contents(), "");
  EXPECT_EQ(quiet_file.contents(), file.contents());
}

}  // namespace
}  // namespace quorvex
