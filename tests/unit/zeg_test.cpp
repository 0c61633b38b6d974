/*
 * Runs translate_ZEG over small ZeroG inputs and compares the converted script, the returned
 * status and the console text. Lines are handled in input order, and font slots, style numbers and
 * the last parsed times carry over from line to line, so a style must be defined above the events
 * that name it. Each run starts with empty tables and zero times. A bad event line is kept as a
 * comment and sets the status, which later good lines do not clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "unit/reader_harness.h"
#include "util/timevalue.h"

namespace quorvex {
namespace {

using namespace std::string_view_literals;
using testing::run_reader;

// status defaults to 0, so a row that leaves it out asserts that no event line was bad. Otherwise
// it is the code of the last bad event line: 1 to 6 tell how many words the line had, and 7 means
// an unknown style.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
  int16_t status = 0;
};

// Echo is off here, so the console must stay empty in each case; EchoShowsEveryLine covers the
// other setting.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run_reader(translate_ZEG, c.input, false);
    EXPECT_EQ(r.file, c.expected);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, "");
  }
}

// The leading newline sets a bad line off with a blank line. The tests append the trimmed input
// line and its newline.
const std::string kBad = "\n# NEXT LINE WAS BAD; commented out:\n# ";

// Lines of white space alone leave nothing behind. A line of no known kind is trimmed and
// commented even if it already starts with "#", so "  # note " becomes "# # note". Bytes above
// ASCII pass through unchanged.
TEST(Zeg, OtherLinesAndBlankLines) {
  check({
      {"blank lines only", "\n  \r\n\t\n", ""},
      {"other kinds are comments", "D 1 2\n  # note \n12 x\n\xC3\x89t\xC3\xA9\n",
       "# D 1 2\n# # note\n# 12 x\n# \xC3\x89t\xC3\xA9\n"},
  });
}

// Colours are divided by 4 and cut toward zero: 255 gives 63, 3 gives 0 and -5 gives -1. Palette
// numbers 1 and 2 trade places and others stay. Without the opening bracket no colour is read, so
// "C6 9 10 11" gives three zeros. Numbers too large stop at the 32-bit limits before the division:
// -2147483648 / 4 = -536870912.
TEST(Zeg, PaletteLines) {
  check({
      {"1 becomes 2", "C1 (255 3 -5)\n", "#Palette 2 63 0 -1\n\n"},
      {"2 becomes 1, lower case", "c 2(4 8 12)\n", "#Palette 1 1 2 3\n\n"},
      {"others stay", "C0 ( 7 -7 400 )\nC3(0 0 0)\nC-1 (8 8 8)\n",
       "#Palette 0 1 -1 100\n\n#Palette 3 0 0 0\n\n#Palette -1 2 2 2\n\n"},
      {"missing fields read 0", "C\nC5 (9\nC6 9 10 11\n",
       "#Palette 0 0 0 0\n\n#Palette 5 2 0 0\n\n#Palette 6 0 0 0\n\n"},
      {"huge numbers saturate", "C99999999999 (-99999999999 8 8)\n", "#Palette 2147483647 -536870912 2 2\n\n"},
  });
}

// The name is looked for right after the keyword letter, but the text written out starts two
// characters into the line. So "fDEFAULT" is recognised as the default font, slot 0, and prints
// "EFAULT", while "Fx" takes slot 1 and prints no name. A repeated name takes a new slot: the
// second Arial gets 2.
TEST(Zeg, FontLinesTakeSlots) {
  const std::string fix = "# FIX THE FOLLOWING FONT ASSIGNMENT:\n#Font ";
  check({
      {"default takes no slot", "F default 10\nF Arial 12 bold\nfDEFAULT\nF Arial\n",
       fix + "0 default 10\n\n" + fix + "1 Arial 12 bold\n\n" + fix + "0 EFAULT\n\n" + fix + "2 Arial\n\n"},
      {"no name defines nothing", "F\nF \t\nFx\nF Times\n",
       fix + "0 \n\n" + fix + "0 \n\n" + fix + "1 \n\n" + fix + "2 Times\n\n"},
  });
}

// In the first row 64 and 576 become percentages of 640, HL10 and HR90. 400 becomes 400 * 400 /
// 480 = 333, and 460 is measured from the far edge: (480 - 460) * 400 / 480 = 16. Fades are scaled
// by 60/100, so 10 and 100 give 6 and 60; a fade of 3 writes no genlock line, a fade of 4 does.
// "1.5" gives VH105 because the fraction is read as the whole number 5. W is the last field plus
// 1, and colours 1 and 2 swap as in the palette. The huge row needs arithmetic wider than 32 bits.
TEST(Zeg, StyleConversion) {
  check({
      {"all fields",
       "S Title Arial 0 64 576 400 460 1 1 1 0 2 10 100 1.50 0\n",
       "# ZeroG STYLE 1: Title Arial 0 64 576 400 460 1 1 1 0 2 10 100 1.50 0\n"
       "# Genlock events for this style: fade-in 6, fade-out 60\n"
       "#D1 F0HL10HR90JLW1VT333VB16VTVH150CF2CB1 Title\n\n"},
      {"letters, short fades, one-digit fraction",
       "S  A x 0 0 0 0 480 4 3 2 0 1 3 0 1.5 7\nS  B x 0 0 0 0 0 2 2 5 0 5 0 4 2.567 -1\n",
       "# ZeroG STYLE 1:  A x 0 0 0 0 480 4 3 2 0 1 3 0 1.5 7\n"
       "#D1 F0HL0HR0JRW8VT0VB0VMVH105CF1CB2 A\n\n"
       "# ZeroG STYLE 2:  B x 0 0 0 0 0 2 2 5 0 5 0 4 2.567 -1\n"
       "# Genlock events for this style: fade-in 0, fade-out 2\n"
       "#D2 F0HL0HR0JCW0VT0VB400VBVH256CF5CB5 B\n\n"},
      {"default in any case, j 3",
       "sXdefault x 0 -64 0 0 0 3 0 0 0 0 0 0 0.0 0\n",
       "# ZeroG STYLE 0: default x 0 -64 0 0 0 3 0 0 0 0 0 0 0.0 0\n"
       "#D0 F0HL-10HR0JCW1VT0VB400VBVH0CF0CB0 default\n\n"},
      {"missing fields",
       "S\nS Name\nS N2 f 1 2 3 4 5 6 7 8 9 10 11 12 13 .5 1\n",
       "# ZeroG STYLE 0: \n#D0 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 \n\n"
       "# ZeroG STYLE 1: Name\n#D1 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 Name\n\n"
       "# ZeroG STYLE 2: N2 f 1 2 3 4 5 6 7 8 9 10 11 12 13 .5 1\n"
       "# Genlock events for this style: fade-in 6, fade-out 7\n"
       "#D2 F0HL0HR0JCW1VT3VB395VBVH1300CF8CB10 N2\n\n"},
      // "%d." needs the point right after the digits; "%s" skips blanks.
      {"fraction after blanks",
       "S A x 0 0 0 0 0 0 0 0 0 0 0 0 1 .50 9\nS B x 0 0 0 0 0 0 0 0 0 0 0 0 1. 50 9\n",
       "# ZeroG STYLE 1: A x 0 0 0 0 0 0 0 0 0 0 0 0 1 .50 9\n#D1 F0HL0HR0JCW1VT0VB400VBVH100CF0CB0 A\n\n"
       "# ZeroG STYLE 2: B x 0 0 0 0 0 0 0 0 0 0 0 0 1. 50 9\n#D2 F0HL0HR0JCW10VT0VB400VBVH150CF0CB0 B\n\n"},
      {"huge numbers",
       "S H x 0 99999999999 0 0 -99999999999 0 0 0 0 0 99999999999 0 99999999999.99 99999999999\n",
       "# ZeroG STYLE 1: H x 0 99999999999 0 0 -99999999999 0 0 0 0 0 99999999999 0 99999999999.99 99999999999\n"
       "# Genlock events for this style: fade-in 1288490188, fade-out 0\n"
       "#D1 F0HL335544319HR0JCW2147483648VT0VB1789570106VBVH214748364799CF0CB0 H\n\n"},
  });
}

// Font names match in any case, and the first match wins: "arial" also holds slot 3, yet ARIAL
// resolves to F1. An undefined font and the default both give F0.
TEST(Zeg, StyleNamesItsFontBySlot) {
  const std::string input =
      "F Arial\nF Times\nF arial\n"
      "S A ARIAL 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n"
      "S B times 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n"
      "S C Courier 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n"
      "S D DEFAULT 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n";
  const auto r = run_reader(translate_ZEG, input, false);
  for (const char* directive : {"#D1 F1HL", "#D2 F2HL", "#D3 F0HL", "#D4 F0HL"})
    EXPECT_NE(r.file.find(directive), std::string::npos) << directive;
}

// An event needs seven words: keyword, a second word that is not copied, start, stop, style, voice
// and text. The fraction is a whole number of hundredths, so "0:00:01.5" prints as 1.05 seconds.
// In the carried-over row "E x 0:03:00.75" is bad but still changes the start time, so the next
// line, whose times do not parse, prints 0:03:00.00 beside the older stop 0:02:00.00.
TEST(Zeg, EventLines) {
  const std::string styles = "S Title x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n";
  const std::string styles_out = "# ZeroG STYLE 1: Title x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n"
                                 "#D1 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 Title\n\n";
  check({
      {"default in any case", "E 1 0:00:01.5 0:00:02.00 default Bob Hello,  there\n",
       "0:00:01.05 0:00:02.00 [default] {Bob} Hello,  there\n"},
      {"style matched case-blind, written as typed", styles + "e x\t0:01:00.00  0:01:02.50 TITLE v t\n",
       styles_out + "0:01:00.00 0:01:02.50 [TITLE] {v} t\n"},
      {"seven words convert, six are bad", "E x 0:00:01.00 0:00:02.00 DEFAULT v t\nE x 0:00:01.00 0:00:02.00 DEFAULT v\n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} t\n" + kBad + "E x 0:00:01.00 0:00:02.00 DEFAULT v\n", 6},
      {"codes 1 to 5", "E\nEv x\nE x 1:00:00.00\nE x 1:00:00.00 2:00:00.00\nE x 1:00:00.00 2:00:00.00 DEFAULT\n",
       kBad + "E\n" + kBad + "Ev x\n" + kBad + "E x 1:00:00.00\n" + kBad + "E x 1:00:00.00 2:00:00.00\n" + kBad +
           "E x 1:00:00.00 2:00:00.00 DEFAULT\n",
       5},
      {"style defined later is bad, status stays", "E x 0:00:01.00 0:00:02.00 Title v t\n" + styles +
           "E x 0:00:03.00 0:00:04.00 Title v t\n",
       kBad + "E x 0:00:01.00 0:00:02.00 Title v t\n" + styles_out + "0:00:03.00 0:00:04.00 [Title] {v} t\n", 7},
      {"last bad line sets the status", "E x 1:00:00.00\nE x 0:00:01.00 0:00:02.00 Nope v t\n",
       kBad + "E x 1:00:00.00\n" + kBad + "E x 0:00:01.00 0:00:02.00 Nope v t\n", 7},
      // Times that do not parse print what the value held: whole seconds of
      // the last parse (bad lines included) and no fraction.
      {"times carried over",
       "E x 0:00:00.00 0:00:00.00 DEFAULT v a\n"
       "E x 0:01:00.25 0:02:00.50 DEFAULT v b\n"
       "E x abc 0:02:00 DEFAULT v c\n"
       "E x 0:03:00.75\n"
       "E x - -- DEFAULT v d\n",
       "0:00:00.00 0:00:00.00 [DEFAULT] {v} a\n0:01:00.25 0:02:00.50 [DEFAULT] {v} b\n"
       "0:01:00.00 0:02:00.00 [DEFAULT] {v} c\n" +
           kBad + "E x 0:03:00.75\n0:03:00.00 0:02:00.00 [DEFAULT] {v} d\n",
       3},
      {"times start at zero", "E x ? ? DEFAULT v t\n", "0:00:00.00 0:00:00.00 [DEFAULT] {v} t\n"},
      {"a short line after a long one",
       "E x 0:00:01.00 0:00:02.00 DEFAULT voice a long text\nE x 0:00:03.00 0:00:04.00 default v t\nC1 (4 4 4)\nE\n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {voice} a long text\n0:00:03.00 0:00:04.00 [default] {v} t\n"
       "#Palette 2 1 1 1\n\n" + kBad + "E\n", 1},
      {"runs of white space around style and voice",
       " \tE x 0:00:01.00 0:00:02.00 \t DEFAULT\t\t v \v\f text  here \t\n\tE  x\t 0:00:01.00 0:00:02.00 a\t \n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} text  here\n" + kBad + "E  x\t 0:00:01.00 0:00:02.00 a\n", 5},
  });
}

// A time is read from its word to the end of the line by the clock rules:
// any one byte between fields, minutes and seconds with their own weights.
// What a parse leaves carries over to the next line.
TEST(Zeg, EventTimes) {
  // Sixty minutes add 60 * 60 = 3600 seconds, so 0:60:00.00 prints as one hour. The fraction is
  // read as a number: "001" is 1 and prints .01, while "100" and "-5" are out of range and leave
  // .00 with the seconds intact.
  check({
      {"largest two-digit fields", "E x 0:59:59.99 9:59:59.99 DEFAULT v a\n", "0:59:59.99 9:59:59.99 [DEFAULT] {v} a\n"},
      {"sixty minutes or seconds carry", "E x 0:60:00.00 0:00:60.00 DEFAULT v b\n",
       "1:00:00.00 0:01:00.00 [DEFAULT] {v} b\n"},
      {"other separators", "E x 0;00:00.00 0:00:01,50 DEFAULT v c\n", "0:00:00.00 0:00:01.50 [DEFAULT] {v} c\n"},
      {"a digit after the fraction, a letter in the seconds", "E x 0:00:00.001 0:00:0a.00 DEFAULT v d\n",
       "0:00:00.01 0:00:00.00 [DEFAULT] {v} d\n"},
      {"ten hours, one fraction digit", "E x 10:00:00.00 0:00:00.0 DEFAULT v e\n",
       "10:00:00.00 0:00:00.00 [DEFAULT] {v} e\n"},
      {"a letter right after the fraction", "E x 0:00:05.25x 0:00:06.75 DEFAULT v f\n",
       "0:00:05.25 0:00:06.75 [DEFAULT] {v} f\n"},
      {"a fraction not below a hundred", "E x 0:00:05.100 0:00:06.-5 DEFAULT v g\n",
       "0:00:05.00 0:00:06.00 [DEFAULT] {v} g\n"},
      {"a bad time keeps the whole seconds before it",
       "E x 1:02:03.04 2:03:04.05 DEFAULT v a\nE x abc 0:00:06.00 DEFAULT v b\nE x 0:00:07.00 - DEFAULT v c\n",
       "1:02:03.04 2:03:04.05 [DEFAULT] {v} a\n1:02:03.00 0:00:06.00 [DEFAULT] {v} b\n"
       "0:00:07.00 0:00:06.00 [DEFAULT] {v} c\n"},
  });
}

// Event lines name their style as they like: any case, any length, any bytes.
TEST(Zeg, EventStylesMatchedCaseBlind) {
  const std::string defs =
      "S LongName x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nS NineChars x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n"
      "S ab x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nS \x01\xC3\xA9 x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n";
  // Matching must fold letters only. 0xE3 is 0xC3 with bit 0x20 set, the bit that separates ASCII
  // cases, so folding every byte blindly would accept the last style but one. LongNam shows that a
  // prefix is no match either.
  const auto r = run_reader(translate_ZEG,
                            defs + "E x 0:00:01.00 0:00:02.00 LongName v a\nE x 0:00:01.00 0:00:02.00 longNAME v b\n"
                                   "E x 0:00:01.00 0:00:02.00 NINEchars v c\nE x 0:00:01.00 0:00:02.00 ab v t\n"
                                   "E x 0:00:01.00 0:00:02.00 \x01\xC3\xA9 v d\nE x 0:00:01.00 0:00:02.00 LongNam v e\n"
                                   "E x 0:00:01.00 0:00:02.00 \x01\xE3\xA9 v f\nE x 0:00:01.00 0:00:02.00 Ab v\n",
                            false);
  // The style output holds only zero fields and "0.0", so the first "0:00:01.00" is the start of
  // the first event.
  const std::string events = r.file.substr(r.file.find("0:00:01.00"));
  EXPECT_EQ(events,
            "0:00:01.00 0:00:02.00 [LongName] {v} a\n0:00:01.00 0:00:02.00 [longNAME] {v} b\n"
            "0:00:01.00 0:00:02.00 [NINEchars] {v} c\n0:00:01.00 0:00:02.00 [ab] {v} t\n"
            "0:00:01.00 0:00:02.00 [\x01\xC3\xA9] {v} d\n" +
                kBad + "E x 0:00:01.00 0:00:02.00 LongNam v e\n" + kBad + "E x 0:00:01.00 0:00:02.00 \x01\xE3\xA9 v f\n" +
                kBad + "E x 0:00:01.00 0:00:02.00 Ab v\n");
  // Two lines with unknown styles come first, code 7, then a line of six words, code 6. The result
  // is 6, so the last bad line counts and not the highest code.
  EXPECT_EQ(r.status, 6);
}

// Words are apart by any run of white space; other control bytes belong to
// a word, and a time is read from the rest of the line.
TEST(Zeg, EventWords) {
  // Six words, so on its own this is a bad line with code 6; rows add the seventh word after the
  // separator they test.
  const std::string head = "E x 0:00:01.00 0:00:02.00 DEFAULT voice";
  const std::string control(100, '\x1f');
  // The last row shows a time running on into the words behind it. In "1 2 S v t" the start takes
  // 1 as hours, the blank as separator and 2 as minutes, giving 1:02:00.00. The stop begins at
  // "2", finds no minutes in "S" and stays 2:00:00.00.
  check({
      {"a tab between voice and text", head + "\tt\n" + head + "\n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {voice} t\n" + kBad + head + "\n", 6},
      {"blanks, vertical tab and form feed", head + " \v\f t u\n", "0:00:01.00 0:00:02.00 [DEFAULT] {voice} t u\n"},
      {"control bytes inside words",
       "E " + control + " 0:00:03.00 0:00:04.00 DEFAULT v\x01w a b\nE " + control + " 0:00:05.00\n",
       "0:00:03.00 0:00:04.00 [DEFAULT] {v\x01w} a b\n" + kBad + "E " + control + " 0:00:05.00\n", 3},
      {"times of one field each", "S S x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nE x 1 2 S v t\nE x 1 2 s v\n",
       "# ZeroG STYLE 1: S x 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n#D1 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 S\n\n"
       "1:02:00.00 2:00:00.00 [S] {v} t\n" + kBad + "E x 1 2 s v\n",
       6},
  });
}

// Every line end is one, white space at both ends of a line goes, and a NUL
// ends the line's text.
TEST(Zeg, LinesAsRead) {
  const std::string good = "E x 0:00:01.00 0:00:02.00 DEFAULT v a text";
  const std::string six_words = "E x 0:00:01.00 0:00:02.00 DEFAULT v";
  const std::string out = "0:00:01.00 0:00:02.00 [DEFAULT] {v} a text\n";
  for (const std::string trail : {"", " ", " \t "}) {
    SCOPED_TRACE("[" + trail + "]");
    // The "!" behind a lone CR shows that the CR ended the line: it comes out as a comment of its
    // own and not as part of the event text.
    check({
        {"LF, CR LF and CR", good + trail + "\n" + good + trail + "\r\n" + good + trail + "\r!\n",
         out + out + out + "# !\n"},
        {"bad lines are kept trimmed", six_words + trail + "\n" + six_words + trail + "\r\n" + six_words + trail + "\r!",
         kBad + six_words + "\n" + kBad + six_words + "\n" + kBad + six_words + "\n# !\n", 6},
        {"no line end at the end", "  " + good + trail, out},
    });
  }
  // The sv suffix carries the literal's full length; without it the input would end at the first
  // NUL. White space before a NUL is trimmed too, and in the third line the cut leaves six words,
  // hence status 6.
  check({
      {"NUL in a line",
       std::string("E x 0:00:01.00 0:00:02.00 DEFAULT vvvvvvvvvvvvvvvvvvvvvv a\0b\n"
                   "E x 0:00:01.00 0:00:02.00 DEFAULT v text that runs on past the first sixty-four bytes \0 of it\n"
                   "E x 0:00:01.00 0:00:02.00 DEFAULT v\0 text\n!\n"sv),
       "0:00:01.00 0:00:02.00 [DEFAULT] {vvvvvvvvvvvvvvvvvvvvvv} a\n"
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} text that runs on past the first sixty-four bytes\n" +
           kBad + "E x 0:00:01.00 0:00:02.00 DEFAULT v\n# !\n",
       6},
      {"leading blanks, tabs and a lower-case keyword",
       "  E x 0:00:01.00 0:00:02.00 DEFAULT v lead\n"
       "E x 0:00:01.00 0:00:02.00 DEFAULT\tv\ttab\n"
       "e x 0:00:01.00 0:00:02.00 default v lower case\n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} lead\n"
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} tab\n"
       "0:00:01.00 0:00:02.00 [default] {v} lower case\n"},
  });
}

// A line longer than the line limit is read in pieces of that many bytes;
// each piece is a line of its own.
TEST(Zeg, LongLinesComeInPieces) {
  const std::string head = "E x 0:00:01.00 0:00:02.00 DEFAULT v ";
  // head and text together fill exactly 16384 bytes, so whatever follows starts a new piece. In
  // the first row that is "E x", a bad event with code 2, and in the second only white space,
  // which writes nothing.
  const std::string text(16384 - head.size(), 't');
  check({
      {"the rest of an event line is a comment", head + text + "E x\nC1 (4 4 4)\n",
       "0:00:01.00 0:00:02.00 [DEFAULT] {v} " + text + "\n" + kBad + "E x\n#Palette 2 1 1 1\n\n", 2},
      {"a piece of white space is skipped", head + text + " \t \n", "0:00:01.00 0:00:02.00 [DEFAULT] {v} " + text + "\n"},
  });
}

TEST(Zeg, FullTablesKeepTheLineAsAComment) {
  std::string input, expected;
  const std::string fix = "# FIX THE FOLLOWING FONT ASSIGNMENT:\n#Font ";
  // Slot 0 belongs to the default font, so f1 to f9 fill the table. "F Extra" is then commented
  // out, but "F Default" still works because it needs no new slot. A full table leaves the status
  // at 0.
  for (int k = 1; k <= 9; ++k) {
    input += "F f" + std::to_string(k) + "\n";
    expected += fix + std::to_string(k) + " f" + std::to_string(k) + "\n\n";
  }
  input += "F Extra\nF Default\n";
  expected += "\n# FONT TABLE FULL; commented out:\n# F Extra\n" + fix + "0 Default\n\n";
  const auto fonts = run_reader(translate_ZEG, input, false);
  EXPECT_EQ(fonts.file, expected);
  EXPECT_EQ(fonts.status, 0);

  input.clear();
  // Styles 1 to 39 fit and s40 does not. It never enters the table, so the event naming it is bad
  // with code 7. The font f9 had a slot in the run above, but this run defines no fonts and writes
  // F0.
  for (int k = 1; k <= 40; ++k) input += "S s" + std::to_string(k) + " f9 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n";
  input += "E x 0:00:01.00 0:00:02.00 s39 v t\nE x 0:00:01.00 0:00:02.00 s40 v t\n";
  const auto styles = run_reader(translate_ZEG, input, false);
  EXPECT_NE(styles.file.find("#D39 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 s39\n\n"
                             "\n# STYLE TABLE FULL; commented out:\n# S s40 f9 "),
            std::string::npos);
  EXPECT_NE(styles.file.find("[s39]"), std::string::npos);
  EXPECT_NE(styles.file.find(kBad + "E x 0:00:01.00 0:00:02.00 s40 v t\n"), std::string::npos);
  EXPECT_EQ(styles.status, 7);
}

TEST(Zeg, LongNamesAreKeptWhole) {
  const std::string font(300, 'f'), style(200, 's'), voice(100, 'v');
  // The names differ only in their last byte, so a name cut short anywhere would match the wrong
  // entry. The font ending in "X" must miss and give F0, the full one gives F1, and the style
  // ending in "3" is unknown.
  const auto r = run_reader(translate_ZEG,
                            "F " + font + "\nS " + style + " " + font.substr(0, 299) + "X" +
                                " 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nS " + style + "2 " + font +
                                " 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nE x 0:00:01.00 0:00:02.00 " + style + "2 " + voice +
                                " t\nE x 0:00:01.00 0:00:02.00 " + style + "3 " + voice + " t\n", false);
  EXPECT_NE(r.file.find("#D1 F0HL"), std::string::npos);
  EXPECT_NE(r.file.find("#D2 F1HL"), std::string::npos);
  EXPECT_NE(r.file.find("0:00:01.00 0:00:02.00 [" + style + "2] {" + voice + "} t\n"), std::string::npos);
  EXPECT_EQ(r.status, 7);
}

TEST(Zeg, EveryFileStartsWithFreshTables) {
  const std::string first = "F Arial\nS Title Arial 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nE x 0:00:01.00 0:00:02.00 Title v t\n";
  const auto a = run_reader(translate_ZEG, first, false);
  EXPECT_EQ(a.status, 0);
  EXPECT_NE(a.file.find("#D1 F1HL"), std::string::npos);

  // Each line would come out differently if something survived the first run: the unreadable times
  // would print 1 and 2 seconds, Title would be known, and "arial" would give F1 instead of F0.
  const auto b = run_reader(translate_ZEG,
                            "E x ? ? DEFAULT v t\nE x 0:00:03.00 0:00:04.00 Title v t\n"
                            "S Other arial 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\n", false);
  EXPECT_EQ(b.status, 7);
  EXPECT_NE(b.file.find("#D1 F0HL"), std::string::npos);
  EXPECT_NE(b.file.find("0:00:00.00 0:00:00.00 [DEFAULT]"), std::string::npos);
}

TEST(Zeg, EchoShowsEveryLine) {
  // The input mixes a palette line, a bad event, a plain comment, a good event and a style with a
  // fade, so each way of writing output has to reach the console too, in file order.
  const auto r = run_reader(translate_ZEG,
                            "C1 (4 4 4)\nE\nx\nE x 0:00:01.00 0:00:02.00 DEFAULT v t\nS A x 0 0 0 0 0 0 0 0 0 0 10 0 0.0 0\n",
                            true);
  EXPECT_EQ(r.file, "#Palette 2 1 1 1\n\n" + kBad + "E\n# x\n0:00:01.00 0:00:02.00 [DEFAULT] {v} t\n"
                    "# ZeroG STYLE 1: A x 0 0 0 0 0 0 0 0 0 0 10 0 0.0 0\n"
                    "# Genlock events for this style: fade-in 6, fade-out 0\n"
                    "#D1 F0HL0HR0JCW1VT0VB400VBVH0CF0CB0 A\n\n");
  EXPECT_EQ(r.console, r.file);
  EXPECT_EQ(r.status, 1);
}

// A file sink builds each line in its own block.
TEST(Zeg, WritesToAFile) {
  // The same input is run through a memory sink for the expected text, so this checks that both
  // kinds of sink agree. It covers a font, a style, an event that names the style in the other
  // case, and a bad line.
  const std::string input = "F Arial\nS A arial 0 0 0 0 0 0 0 0 0 0 0 0 0.0 0\nE x 0:00:01.00 0:00:02.00 a v t\nE\n";
  EXPECT_EQ(testing::run_reader_to_file(translate_ZEG, input, "zeg_file"),
            testing::host_text(run_reader(translate_ZEG, input, false).file));
}

}  // namespace
}  // namespace quorvex
