/*
 * Feeds translate_PJS lines of start, stop and quoted text, and compares the converted lines byte
 * for byte. Times are counted in tenths of a second and come out as hours, minutes, seconds and
 * hundredths; the text runs from the first quote to the last. Blanks at the end of the text become
 * one tilde each, and a D is expected before texts that begin with a letter or a bracket. Lines
 * are converted independently, so the tests run them both alone and joined into one script.
 */
#include <gtest/gtest.h>

#include <vector>

#include "reader_harness.h"

namespace quorvex {
namespace {

using testing::run_reader;

TEST(TimedPair, LinesConvertOneByOne) {
  // The members are views of string literals, which outlive the table; input made at run time
  // would need an owner of its own.
  struct Case {
    std::string_view name, input, output;
  };
  // 36005 tenths are 3600 seconds and 5 tenths, hence 1:00:00.50. A negative time keeps the sign
  // in each part that isn't zero, so -15 gives 0:00:-1.-50. A number beyond 32 bits stops at
  // 2147483647, which is 59652:19:24.70. A blank before the first comma keeps the stop from being
  // read, while one after the comma is skipped.
  const std::vector<Case> cases = {
      {"plain", "123,456,\"Hello\"\n", "0:00:12.30 0:00:45.60 D Hello\n"},
      {"hours", "36005,72010,\"x\"\n35999,0,\"y\"\n", "1:00:00.50 2:00:01.00 D x\n0:59:59.90 0:00:00.00 D y\n"},
      {"digit text gets no D", "123,456,\"3 apples\"", "0:00:12.30 0:00:45.60 3 apples\n"},
      {"bracket gets D", "1,2,\"[sign]\"", "0:00:00.10 0:00:00.20 D [sign]\n"},
      {"trailing blanks become tildes", "1,2,\"Hi  \"", "0:00:00.10 0:00:00.20 D Hi~~\n"},
      {"leading blank stays, no D", "1,2,\" Hi\"", "0:00:00.10 0:00:00.20  Hi\n"},
      {"empty text", "123,456,\"\"", "0:00:12.30 0:00:45.60 \n"},
      {"inner quotes stay, tail dropped", "1,2,\"a \"b\" c\" tail", "0:00:00.10 0:00:00.20 D a \"b\" c\n"},
      {"one quote takes the rest", "1,2,\"rest of it", "0:00:00.10 0:00:00.20 D rest of it\n"},
      {"blank after comma is skipped", "10, 20,\"a\"", "0:00:01.00 0:00:02.00 D a\n"},
      {"tab and sign after comma", "10,\t+20,\"a\"", "0:00:01.00 0:00:02.00 D a\n"},
      {"any white space before the close", "1,2,\"a \t\v\"", "0:00:00.10 0:00:00.20 D a~~~\n"},
      {"blank text is all tildes, no D", "1,2,\"  \"", "0:00:00.10 0:00:00.20 ~~\n"},
      {"negative stop", "10,-15,\"a\"", "0:00:01.00 0:00:-1.-50 D a\n"},
      {"comments and empty lines", "  # note \n\n\t\nText\n", "# # note\n# Text\n"},
      {"bytes above 127 are no letters", "1,2,\"\xe9t\xe9\"", "0:00:00.10 0:00:00.20 \xe9t\xe9\n"},
      // Decided for lines the format leaves open: the stop time falls back to
      // the start time, and a line without any quote is kept as a comment.
      {"stop does not scan", "10 ,20,\"a\"\n30,x,\"b\"", "0:00:01.00 0:00:01.00 D a\n0:00:03.00 0:00:03.00 D b\n"},
      {"a sign without digits does not scan", "1,2,\"a\"\n30,-,\"b\"\n40,+ 5,\"c\"",
       "0:00:00.10 0:00:00.20 D a\n0:00:03.00 0:00:03.00 D b\n0:00:04.00 0:00:04.00 D c\n"},
      {"no quote at all", "12,34,Hello", "# 12,34,Hello\n"},
      {"quotes right after the numbers", "1\"\"x\"\n2,3\"\"y\"\n4,5,\"z\"",
       "0:00:00.10 0:00:00.10 \"x\n0:00:00.20 0:00:00.30 \"y\n0:00:00.40 0:00:00.50 D z\n"},
      // Where the line end goes: the closing quote, a trimmed byte, or past the input's end.
      {"blanks around the line", "\t 1,2,\"x\"\t\r\n  3,4,\"y  \r\n5,6,\"",
       "0:00:00.10 0:00:00.20 D x\n0:00:00.30 0:00:00.40 D y\n0:00:00.50 0:00:00.60 \n"},
      {"huge numbers saturate", "99999999999999,1,\"a\"", "59652:19:24.70 0:00:00.10 D a\n"},
  };
  // Lines kept as comments or with an unreadable stop are not failures: the status stays 0 for
  // them too.
  for (const auto& c : cases) {
    const auto r = run_reader(translate_PJS, c.input);
    EXPECT_EQ(r.file, c.output) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

// Times across minutes, hours and the ten-hour width, and numbers of many
// widths: each line alone and all in one script, where every line is
// converted on its own whatever came before it.
TEST(TimedPair, TimesOfEveryWidth) {
  struct Case {
    std::string_view input, output;
  };
  // The pairs put start and stop on different sides of a minute, an hour or ten hours, where the
  // hour part grows: 359999 gives 9:59:59.90 and 360000 gives 10:00:00.00. Stops earlier than
  // their start are written as they stand, neither swapped nor corrected. 1234567 is 123456
  // seconds and 7 tenths, so 34:17:36.70.
  const std::vector<Case> cases = {
      {"12,34,\"Hello there\"", "0:00:01.20 0:00:03.40 D Hello there"},
      {"599,601,\"across a minute\"", "0:00:59.90 0:01:00.10 D across a minute"},
      {"36005,35999,\"back an hour\"", "1:00:00.50 0:59:59.90 D back an hour"},
      {"595,605,\"back again to the start\"", "0:00:59.50 0:01:00.50 D back again to the start"},
      {"700,650,\"stop before start\"", "0:01:10.00 0:01:05.00 D stop before start"},
      {"359990,359999,\"just below ten hours\"", "9:59:59.00 9:59:59.90 D just below ten hours"},
      {"359999,360000,\"the ten hour edge\"", "9:59:59.90 10:00:00.00 D the ten hour edge"},
      {"1234567,89,\"seven digit start\"", "34:17:36.70 0:00:08.90 D seven digit start"},
      {"12,1234567,\"seven digit stop\"", "0:00:01.20 34:17:36.70 D seven digit stop"},
      {"12345678,1,\"eight digit start\"", "342:56:07.80 0:00:00.10 D eight digit start"},
      {"5,123456,\"one digit start here\"", "0:00:00.50 3:25:45.60 D one digit start here"},
      {"12,3,\"one digit stop here\"", "0:00:01.20 0:00:00.30 D one digit stop here"},
      {"0012,0034,\"zeros lead\"", "0:00:01.20 0:00:03.40 D zeros lead"},
      {"00,00,\"zero values line\"", "0:00:00.00 0:00:00.00 D zero values line"},
      {"12,34 ,\"blank after the stop\"", "0:00:01.20 0:00:03.40 D blank after the stop"},
      {"12,34,x\"quoted later\"", "0:00:01.20 0:00:03.40 D quoted later"},
      {"12,34,\"abcdefgh\"", "0:00:01.20 0:00:03.40 D abcdefgh"},
      {"12,34,\"abcdefg\"", "0:00:01.20 0:00:03.40 D abcdefg"},
      {"12,34,\"  trailing  \"", "0:00:01.20 0:00:03.40   trailing~~"},
      {"1234567,123456,\"", "34:17:36.70 3:25:45.60 "},  // the one quote ends the line
      {"12,34,\"say \"hi\" now\"", "0:00:01.20 0:00:03.40 D say \"hi\" now"},
      {"12,34,\"say \"hi\" now\" x", "0:00:01.20 0:00:03.40 D say \"hi\" now"},
  };
  std::string all_in, all_out;
  for (const auto& c : cases) {
    // The table leaves out line ends, so one is added to both sides; without it the joined script
    // would run its lines together.
    const std::string in = std::string(c.input) + "\n", expected = std::string(c.output) + "\n";
    EXPECT_EQ(run_reader(translate_PJS, in).file, expected) << c.input;
    all_in += in;
    all_out += expected;
  }
  // Anything carried from one line to the next, such as an hour or a text length, would show here
  // although each line passed alone.
  EXPECT_EQ(run_reader(translate_PJS, all_in).file, all_out);
}

// A text near the line limit, then short ones.
TEST(TimedPair, TextsOfEveryLength) {
  // The long line sits between two short ones, so the last would show any leftover of the 16000
  // bytes. Its stop is below the 32-bit range and stops at -2147483648 tenths, giving
  // -59652:-19:-24.-80.
  const std::string text(16000, 'x');
  const auto r = run_reader(translate_PJS, "1,2,\"a\"\n3,4,\"" + text + "\"\n5,-99999999999,\"b\"\n");
  EXPECT_EQ(r.file, "0:00:00.10 0:00:00.20 D a\n0:00:00.30 0:00:00.40 D " + text +
                        "\n0:00:00.50 -59652:-19:-24.-80 D b\n");
}

// The script has a comment line and a timed line, so both kinds are checked for reaching the
// console just as they reach the file. With echo off the console must stay empty.
TEST(TimedPair, EchoesEveryLine) {
  const auto r = run_reader(translate_PJS, "# c\n1,2,\"a\"\n", true);
  EXPECT_EQ(r.console, r.file);
  EXPECT_EQ(run_reader(translate_PJS, "# c\n", false).console, "");
}

}  // namespace
}  // namespace quorvex
