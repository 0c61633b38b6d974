/*
 * Feeds SubStation Alpha text to translate_SSA through run_reader and compares the converted
 * script, the console echo and the status with what is expected. Tables of small inputs go through
 * expect_cases, which converts each input in a run of its own and puts the fixed opening comment
 * in front of the expected output. Together the tests follow a line from its keyword, through the
 * split at commas, to the directive, timed line or comment it ends as. The style section tests add
 * what reaches across lines: the current section, its Format line and the running style number.
 * Real scripts are held to general properties, not exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader_harness.h"
#include "util/text.h"
#include "support/lines.h"

namespace quorvex {
namespace {

using test_support::qfgets;

using testing::run_reader;

// Opens the output of every run, even for empty input. Its three line ends are the 3 that the real
// script test adds to its line count, so a change here must be made there too.
constexpr std::string_view kHead = "# Converted SSA script - you may notice title directive redundancy.\n\n\n";
// The leading line end is part of what a style writes: an empty line sets each style off from
// whatever stands above it.
constexpr std::string_view kStyleNote = "\n# NOTE: The following style needs these additional properties:\n";

// The members are views, which is enough because the tables fill them from string literals that
// live as long as the program. A table that builds its text at run time needs owned strings, as
// StyleCase has.
struct Case {
  std::string_view name, input, output;  // output without kHead
};

// Runs each case separately, so the style count starts again and the first named style is D1 in
// every case, whatever the case before it declared. The whole file is compared, so a stray or
// missing empty line fails too.
void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto r = run_reader(translate_SSA, c.input);
    EXPECT_EQ(r.file, std::string(kHead) + std::string(c.output)) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

// With the third argument true the console gets a copy of the output. The opening comment has to
// show up there as well, although no input line has been read.
TEST(SubStationAlpha, EmptyInputGetsOnlyTheOpeningComment) {
  const auto r = run_reader(translate_SSA, "", true);
  EXPECT_EQ(r.file, kHead);
  EXPECT_EQ(r.console, kHead);
  EXPECT_EQ(r.status, 0);
}

// A keyword counts in any letter case but must touch its colon; otherwise the trimmed line is kept
// behind "# ". A timer copies all that follows the colon and adds its own percent sign: "
// 100.0000" keeps its blank, which gives two blanks after "ramped", and " 50%" ends as "50%%". An
// event needs eight commas and a style fourteen, so the lines with seven and thirteen stay
// comments.
TEST(SubStationAlpha, LinesAreClassifiedByTheirKeyword) {
  expect_cases({
      {"no colon", "[Script Info]\n", "# [Script Info]\n"},
      {"unknown keyword", "Title: My show\n", "# Title: My show\n"},
      {"unknown keyword keeps its commas", "Format: Name, Fontname\n", "# Format: Name, Fontname\n"},
      {"trimmed first", " \tTitle:  x \t\r\n", "# Title:  x\n"},
      {"lower-case keyword", "dialogue: M,0:00:01.00,0:00:02.00,*Default,,0,0,0,,Hi\n", "0:00:01.00 0:00:02.00 D0 {} Hi\n"},
      {"upper-case keyword", "DIALOGUE: M,0:00:01.00,0:00:02.00,*Default,,0,0,0,,Hi\n", "0:00:01.00 0:00:02.00 D0 {} Hi\n"},
      {"blank before the colon", "Dialogue : M,0:00:01.00,0:00:02.00,*Default,,0,0,0,,Hi\n",
       "# Dialogue : M,0:00:01.00,0:00:02.00,*Default,,0,0,0,,Hi\n"},
      {"empty keyword", ":Dialogue: x\n", "# :Dialogue: x\n"},
      {"remark", "!: anything, at all\n", "# !: anything, at all\n"},
      {"timer", "Timer: 100.0000\n", "# NOTE: script may need to be ramped  100.0000% of original length.\n\n"},
      {"empty timer", "timer:\n", "# NOTE: script may need to be ramped % of original length.\n\n"},
      {"timer with a percent sign", "Timer: 50%\n", "# NOTE: script may need to be ramped  50%% of original length.\n\n"},
      // The comment shows the line as read, blanks the splitting removed included.
      {"seven commas", "Dialogue: Marked = 0, 0:00:01.00, 0:00:02.00, Main,, 0, 0, 0\n",
       "# Dialogue: Marked = 0, 0:00:01.00, 0:00:02.00, Main,, 0, 0, 0\n"},
      {"style with 13 commas", "Style: Main,Arial,24,255,0,0,0,-1,0,1,2,2,32,32\n",
       "# Style: Main,Arial,24,255,0,0,0,-1,0,1,2,2,32,32\n"},
      {"empty and blank lines", "\n \t \na\n", "\n\n# a\n"},
      {"CR line ends", "[Events]\rb\r", "# [Events]\n# b\n"},
  });
}

// The six keywords share one line layout and one decoder result; they differ in the label written
// in front. Dialogue has none and stays a live title, while the others begin with "#" and so are
// commented out with their times still readable.
TEST(SubStationAlpha, TimedKindsCarryTheirLabels) {
  // Begins at the colon so that each keyword can be put in front of it. The start time has two
  // fraction digits, so the empty effect field is dropped, and the zero margins write nothing
  // after [S].
  const std::string_view rest = ": M,0:00:01.00,0:00:02.00,S,,0,0,0,,t\n";
  const std::string line = "0:00:01.00 0:00:02.00 [S] {} t\n";
  const std::vector<std::pair<std::string_view, std::string_view>> kinds = {
      {"Dialogue", ""},         {"Comment", "# "},         {"Picture", "# GRAPHIC: "},
      {"Command", "# DOS COMMAND: "}, {"Sound", "# SOUND: "}, {"Movie", "# ANIM: "},
  };
  for (const auto& [keyword, label] : kinds) {
    const auto r = run_reader(translate_SSA, std::string(keyword) + std::string(rest));
    EXPECT_EQ(r.file, std::string(kHead) + std::string(label) + line) << keyword;
  }
}

// Side margins become percentages of a width of 640, cut to whole numbers: 32 gives 32 * 100 / 640
// = 5, written HL5 on the left and 100 - 5 = HR95 on the right. The vertical margin is copied as
// it is. Any nonzero bold or italic field counts as set, with SI written before SB. A name of
// *default in any case becomes D0 and [D]. The fifteenth field is the rest of the line, so
// "15,0,0" and " 7 more" are read by their leading number.
TEST(SubStationAlpha, StylesBecomeNotesAndDirectives) {
  expect_cases({
      {"first style", "Style: Main,Arial,24,255,0,0,0,-1,0,1,2,2,32,32,20\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=Arial, size=24, color=255\n"
       "#D1 SBJCHL5HR95VB20 [Main]\n"},
      {"default style, blanks removed", "Style: *default,Times New Roman,20,65535,0,0,0,0,-1,0,0,1,10,10,15,0,0\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=TimesNewRoman, size=20, color=65535\n"
       "#D0 SIJLHL1HR99VB15 [D]\n"},
      {"SI before SB, right aligned", "Style: Main Text,F,1.5,&H00FF,0,0,0,1,1,0,0,3,0,0, 7 more\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=F, size=1, color=&H00FF\n"
       "#D1 SISBJRHL0HR100VB7 [MainText]\n"},
      {"full margins", "Style: S,F,x,c,0,0,0,0,0,0,0,0,640,640,0\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=F, size=0, color=c\n"
       "#D1 JCHL100HR0VB0 [S]\n"},
      {"negative margins", "Style: S,F,1,c,0,0,0,0,0,0,0,2,-64,-64,-5\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=F, size=1, color=c\n"
       "#D1 JCHL-10HR110VB-5 [S]\n"},
      {"empty fields", "Style: ,,,,,,,,,,,,,,\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=, size=0, color=\n"
       "#D1 JCHL0HR100VB0 []\n"},
  });
}

// Left open by the format: numbers outside the alignment table, names and
// margins too long for a fixed layout.
TEST(SubStationAlpha, StyleValuesBeyondTheUsualRange) {
  // No section header precedes these styles. 4, -1 and a number too big for 32 bits fall outside
  // the table and centre, while "3x" is read up to its first non-digit and gives the R of 3.
  for (std::string_view align : {"4", "-1", "99999999999", "3x"}) {
    const auto r = run_reader(translate_SSA, "Style: S,F,1,c,0,0,0,0,0,0,0," + std::string(align) + ",0,0,0\n");
    const char want = align == "3x" ? 'R' : 'C';
    EXPECT_NE(r.file.find(std::string("#D1 J") + want + "HL0HR100VB0 [S]\n"), std::string::npos) << align;
  }
  // Margins beyond 32 bits stop at the nearest limit before they are scaled. On the left
  // 2147483647 * 100 / 640 gives 335544319; on the right -2147483648 gives -335544320, and 100
  // minus that is 335544420. The product needs more than 32 bits on the way, so it must not be
  // computed in int.
  expect_cases({
      {"long name, huge margins saturate",
       "Style: AStyleNameFarLongerThanSeventeen,F,1,c,0,0,0,0,0,0,0,0,99999999999,-99999999999,99999999999\n",
       "\n# NOTE: The following style needs these additional properties:\n"
       "#       Font=F, size=1, color=c\n"
       "#D1 JCHL335544319HR335544420VB2147483647 [AStyleNameFarLongerThanSeventeen]\n"},
  });
}

// Neither the default style nor a style line that fails to split uses up a number, so B follows A
// as D2 although two style lines stand between them.
TEST(SubStationAlpha, StylesAreNumberedPerFile) {
  const std::string input =
      "Style: A,F,1,c,0,0,0,0,0,0,0,0,0,0,0\n"
      "Style: *Default,F,1,c,0,0,0,0,0,0,0,0,0,0,0\n"
      "Style: bad\n"
      "Style: B,F,1,c,0,0,0,0,0,0,0,0,0,0,0\n";
  // The second run would start at D3 if the count outlived a call of the translator.
  for (int run = 0; run < 2; ++run) {
    const std::string file = run_reader(translate_SSA, input).file;
    std::vector<std::string> directives;
    // Cuts each directive at its first blank, leaving "#D1" of "#D1 JCHL0...". No comment line in
    // this output holds "#D", since kept lines have a blank after the "#".
    for (size_t p = file.find("#D"); p != std::string::npos; p = file.find("#D", p + 1))
      directives.push_back(file.substr(p, file.find(' ', p) - p));
    EXPECT_EQ(directives, (std::vector<std::string>{"#D1", "#D0", "#D2"})) << "run " << run;
  }
}

// The Format lines of the two kinds of style section, as the scripts write them.
constexpr std::string_view kV4Format =
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding";
// Names 23 fields against the 18 of kV4Format. The alignment is the nineteenth here, the
// thirteenth there and the twelfth in the layout used without a Format line, so a style read by
// the wrong layout gives a visibly different directive.
constexpr std::string_view kV4PlusFormat =
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding";

// What a style line writes: the empty line, the two notes and the directive.
std::string style_out(std::string_view font_note, std::string_view directive) {
  // The directive comes last, after the notes. The font note is passed without its "#" and indent,
  // which are added here.
  return std::string(kStyleNote) + "#       " + std::string(font_note) + "\n" + std::string(directive) + "\n";
}

// Owns its text because the tables build input and output with lines(), comments() and
// style_out(), whose results are temporaries. Views of them would dangle once the table is built.
struct StyleCase {
  std::string name, input, output;  // output without kHead
};

// The comment lines that input lines which are kept as read become.
std::string comments(std::initializer_list<std::string_view> lines) {
  // Callers pass each line as it stands after trimming: the input "  [v4+ STYLES]" is given here
  // without its leading blanks. Blanks inside a line are kept and must be passed too.
  std::string s;
  for (std::string_view l : lines) s += "# " + std::string(l) + "\n";
  return s;
}

// Input lines, each ended by "\n".
std::string lines(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) s += std::string(l) + "\n";
  return s;
}

// The same values are read through different layouts here, so each expected directive shows which
// layout was in force when the style line was met.
TEST(SubStationAlpha, StyleSectionsReadStylesByTheirFormatLine) {
  // Holds 18 values, one for each name in kV4Format. Bold is -1 and gives SB, alignment 2 gives C,
  // and the margins of 30 give 30 * 100 / 640 = 4, so HL4 and HR96.
  const std::string v4_style =
      "Style: Default,Arial Narrow,26,65535,65535,65535,-2147483640,-1,0,1,3,0,2,30,30,30,0,0";
  const std::string v4_out = style_out("Font=ArialNarrow, size=26, color=65535", "#D1 SBJCHL4HR96VB30 [Default]");
  // Under the layout without a Format line the Shadow field stands where the alignment is read.
  const std::string v4_by_position =
      style_out("Font=ArialNarrow, size=26, color=65535", "#D1 SBJCHL0HR96VB30 [Default]");
  // Holds 23 values, one for each name in kV4PlusFormat. Alignment 7 is in the left column of the
  // keypad, and the side margins of 10 and 20 give HL1 and HR97. Read by position, the twelfth
  // field would be 100, a scale and not an alignment.
  const std::string plus_style =
      "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,-1,0,0,100,100,0,0,1,2,2,7,10,20,30,1";
  const std::string plus_out = style_out("Font=Arial, size=20, color=&H00FFFFFF", "#D1 SIJLHL1HR97VB30 [Default]");
  // Has just the 15 fields of the layout without a Format line, so it serves the cases in which a
  // Format line must not take effect. Under kV4Format it would be three fields short and end as a
  // comment.
  const std::string old_style = "Style: Main,Arial,24,255,0,0,0,-1,0,1,2,2,32,32,20";
  const std::string old_out = style_out("Font=Arial, size=24, color=255", "#D1 SBJCHL5HR95VB20 [Main]");
  const std::string events_format = "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";

  // A Format line counts only inside a style section and holds until the next section header or
  // Format line. The style count passes over both, which is why the last case reaches D3. A field
  // that the Format line does not name reads as empty or 0: "Font=, size=0, color=" and
  // HL0HR100VB0. A style with fewer values than names is kept as a comment and takes no number, so
  // Next is D1. Blanks inside a name go, as in SideNote, unless the name is the last field.
  const std::vector<StyleCase> cases = {
      {"v4", lines({"[V4 Styles]", kV4Format, v4_style}), comments({"[V4 Styles]", kV4Format}) + v4_out},
      {"v4+, more fields than a line without a Format line has", lines({"[V4+ Styles]", kV4PlusFormat, plus_style}),
       comments({"[V4+ Styles]", kV4PlusFormat}) + plus_out},
      {"lower-case header", lines({"[v4 Styles]", kV4Format, v4_style}),
       comments({"[v4 Styles]", kV4Format}) + v4_out},
      {"header and keyword in any case, header with blanks in front",
       lines({"  [v4+ STYLES]", "fORMAT: Name, Alignment", "Style: S,9"}),
       comments({"[v4+ STYLES]", "fORMAT: Name, Alignment"}) +
           style_out("Font=, size=0, color=", "#D1 JRHL0HR100VB0 [S]")},
      // Fontname is the last field: the rest of the line, blanks and commas kept.
      {"fields in another order",
       lines({"[V4 Styles]", "Format: MarginV, Alignment, Name, Italic, MarginR, Fontsize, Bold, MarginL, "
                             "PrimaryColour, Fontname",
              "Style: 12, 3, Side Note, 1, 64, 18, 0, 128, &HFF, Courier New, Bold"}),
       comments({"[V4 Styles]", "Format: MarginV, Alignment, Name, Italic, MarginR, Fontsize, Bold, MarginL, "
                                "PrimaryColour, Fontname"}) +
           style_out("Font= Courier New, Bold, size=18, color=&HFF", "#D1 SIJRHL20HR90VB12 [SideNote]")},
      {"names in any case, blanks inside them ignored",
       lines({"[V4 Styles]", "Format: NAME,margin l, Primary Colour,ALIGN MENT", "Style: Blind,64,&H1,11"}),
       comments({"[V4 Styles]", "Format: NAME,margin l, Primary Colour,ALIGN MENT"}) +
           style_out("Font=, size=0, color=&H1", "#D1 JRHL10HR100VB0 [Blind]")},
      {"a name given twice: its first field",
       lines({"[V4 Styles]", "Format: Name, Alignment, Alignment", "Style: Twice,1,3"}),
       comments({"[V4 Styles]", "Format: Name, Alignment, Alignment"}) +
           style_out("Font=, size=0, color=", "#D1 JLHL0HR100VB0 [Twice]")},
      // The last named field is the rest of the line: MarginV reads its leading number.
      {"Format line naming fewer fields than the style line has",
       lines({"[V4 Styles]", "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment, MarginL, "
                             "MarginR, MarginV",
              "Style: S,F,10,c,-1,0,9,64,64,16,extra,0,0"}),
       comments({"[V4 Styles]", "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment, MarginL, "
                                "MarginR, MarginV"}) +
           style_out("Font=F, size=10, color=c", "#D1 SBJLHL10HR90VB16 [S]")},
      {"the name as the last field loses the blanks at its ends only",
       lines({"[V4 Styles]", "Format: Alignment, Name", "Style: 2,  Two Words", "Style: 2, *default"}),
       comments({"[V4 Styles]", "Format: Alignment, Name"}) +
           style_out("Font=, size=0, color=", "#D1 JCHL0HR100VB0 [Two Words]") +
           style_out("Font=, size=0, color=", "#D0 JCHL0HR100VB0 [D]")},
      {"Format line naming more fields than the style line has: a comment line, and no style counted",
       lines({"[V4 Styles]", kV4Format, "Style: Short,Arial,26,65535,65535,65535,0,-1,0,1,3,0,2,30,30,30,0",
              "Style: Next,Arial,26,65535,65535,65535,0,0,0,1,3,0,2,30,30,30,0,0"}),
       comments({"[V4 Styles]", kV4Format, "Style: Short,Arial,26,65535,65535,65535,0,-1,0,1,3,0,2,30,30,30,0"}) +
           style_out("Font=Arial, size=26, color=65535", "#D1 JCHL4HR96VB30 [Next]")},
      {"style line with no Format line before it", lines({"[V4 Styles]", old_style}),
       comments({"[V4 Styles]"}) + old_out},
      {"Format line before the style section", lines({"[Script Info]", kV4Format, "[V4 Styles]", old_style}),
       comments({"[Script Info]", kV4Format, "[V4 Styles]"}) + old_out},
      {"Format line in the events section", lines({"[Events]", events_format, old_style}),
       comments({"[Events]", events_format}) + old_out},
      {"a section header ends the Format line's reach", lines({"[V4 Styles]", kV4Format, "[Events]", v4_style}),
       comments({"[V4 Styles]", kV4Format, "[Events]"}) + v4_by_position},
      {"blank before the colon: no Format line", lines({"[V4 Styles]", "Format : Name, Alignment", old_style}),
       comments({"[V4 Styles]", "Format : Name, Alignment"}) + old_out},
      {"a second Format line in the section takes over",
       lines({"[V4 Styles]", "Format: Name, Alignment", "Style: A,3", "Format: Alignment, Name", "Style: 3,B"}),
       comments({"[V4 Styles]", "Format: Name, Alignment"}) +
           style_out("Font=, size=0, color=", "#D1 JRHL0HR100VB0 [A]") + comments({"Format: Alignment, Name"}) +
           style_out("Font=, size=0, color=", "#D2 JRHL0HR100VB0 [B]")},
      // Alignment 5 is left in a v4 section and the centre key in a v4+ one; the count runs on.
      {"two style sections in one file",
       lines({"[V4 Styles]", "Format: Name, Alignment", "Style: A,5", "[V4+ Styles]", "Format: Alignment, Name",
              "Style: 5,B", "[V4 Styles]", old_style}),
       comments({"[V4 Styles]", "Format: Name, Alignment"}) +
           style_out("Font=, size=0, color=", "#D1 JLHL0HR100VB0 [A]") +
           comments({"[V4+ Styles]", "Format: Alignment, Name"}) +
           style_out("Font=, size=0, color=", "#D2 JCHL0HR100VB0 [B]") + comments({"[V4 Styles]"}) +
           style_out("Font=Arial, size=24, color=255", "#D3 SBJCHL5HR95VB20 [Main]")},
  };
  // Repeats the loop of expect_cases because that function takes a table of Case, not of
  // StyleCase. A run for each case also keeps section, Format line and count from reaching the
  // next one.
  for (const StyleCase& c : cases) {
    const auto r = run_reader(translate_SSA, c.input);
    EXPECT_EQ(r.file, std::string(kHead) + c.output) << c.name;
  }
}

// The justification letter of an alignment number in each kind of style
// section; numbers outside a table centre.
TEST(SubStationAlpha, AlignmentNumbersByKindOfSection) {
  // Pairs a section header with the letter expected for each alignment number, so that one loop
  // can try both numberings.
  struct Table {
    std::string_view header;
    std::vector<std::pair<std::string_view, char>> letters;
  };
  // Numbers above 3 tell the two tables apart: 5 is L in a v4 section, being 4 + 1, but C on the
  // keypad, in the middle column. 11 is R as 8 + 3 in v4 and lies outside the v4+ table, so there
  // it centres.
  const std::vector<Table> tables = {
      // v4: bottom titles 1 to 3, 4 added for top titles, 8 for middle ones.
      {"[V4 Styles]",
       {{"1", 'L'}, {"2", 'C'}, {"3", 'R'}, {"4", 'C'}, {"5", 'L'}, {"6", 'C'}, {"7", 'R'}, {"8", 'C'},
        {"9", 'L'}, {"10", 'C'}, {"11", 'R'}, {"0", 'C'}, {"12", 'C'}, {"-1", 'C'}, {"99999999999", 'C'}}},
      // v4+: a numeric keypad, the letter by its column.
      {"[V4+ Styles]",
       {{"1", 'L'}, {"2", 'C'}, {"3", 'R'}, {"4", 'L'}, {"5", 'C'}, {"6", 'R'}, {"7", 'L'}, {"8", 'C'},
        {"9", 'R'}, {"0", 'C'}, {"10", 'C'}, {"11", 'C'}, {"-3", 'C'}}},
  };
  for (const Table& t : tables) {
    for (const auto& [number, letter] : t.letters) {
      // Names only the two fields needed. Bold, italic and the margins are then 0, so the
      // directive differs from case to case in its letter alone.
      const std::string input =
          std::string(t.header) + "\nFormat: Name, Alignment\nStyle: S," + std::string(number) + "\n";
      const std::string file = run_reader(translate_SSA, input).file;
      // Searches for the directive because the header and the Format line come before it as
      // comments. The match runs from "#D1 J" to the line end, so an extra SB or SI or another
      // margin fails too.
      EXPECT_NE(file.find(std::string("#D1 J") + letter + "HL0HR100VB0 [S]\n"), std::string::npos)
          << t.header << " " << number;
    }
  }
}

// The digits that end the start time set the unit of both fractions. After 0:00:01.5 the unit is
// tenths, so a stop of 2.25 would mean 25 tenths; that is too big, and the fraction becomes 0.
// With exactly two digits the effect field is dropped from the text; with another count it stays,
// as in "Fx,Hi". Start and stop carry over: 1:75:80 is written as 2:16:20.
TEST(SubStationAlpha, EventsAreDecoded) {
  // A margin is left out when the number read is 0, not when its percentage is: 3 still writes
  // HL0, and a right margin of 5 writes HR100. White space is removed before the number is read,
  // so "1 280" is 1280 and gives HL200. Text that does not begin with a number counts as 0.
  expect_cases({
      {"default style", "Dialogue: M,0:00:01.00,0:00:03.50,*Default,Bob,0000,0000,0000,,Hello, world\n",
       "0:00:01.00 0:00:03.50 D0 {Bob} Hello, world\n"},
      {"style and margins", "Dialogue: M,0:00:01.00,0:00:03.50,Main,Bob,0032,0032,0020,,Hello, world\n",
       "0:00:01.00 0:00:03.50 [Main]HL5HR95VB20 {Bob} Hello, world\n"},
      {"default in capitals", "Dialogue: M,0:00:01.00,0:00:03.50,*DEFAULT,,0,0,0,,x\n", "0:00:01.00 0:00:03.50 D0 {} x\n"},
      {"milliseconds keep the effect", "Dialogue: M,0:00:01.000,0:00:02.500,S,,0,0,0,Text, more\n",
       "0:00:01.00 0:00:02.50 [S] {} Text, more\n"},
      {"tenths: stop fraction too big", "Dialogue: M,0:00:01.5,0:00:02.25,S,,0,0,0,Fx,Hi\n",
       "0:00:01.50 0:00:02.00 [S] {} Fx,Hi\n"},
      {"no fraction counts as hundredths", "Dialogue: M,0:00:01,0:00:02.00,S,,0,0,0,Fx,Hi\n",
       "0:00:01.00 0:00:02.00 [S] {} Hi\n"},
      {"blank after the effect stays", "Dialogue: M,0:00:01.00,0:00:02.00,S,,0,0,0,, Hi\n",
       "0:00:01.00 0:00:02.00 [S] {}  Hi\n"},
      {"margin edges", "Dialogue: M,0:00:01.00,0:00:02.00,S,,640,640,-3,,x\n",
       "0:00:01.00 0:00:02.00 [S]HL100HR0VB-3 {} x\n"},
      {"small margins", "Dialogue: M,0:00:01.00,0:00:02.00,S,,-64,5,0,,x\n", "0:00:01.00 0:00:02.00 [S]HL-10HR100 {} x\n"},
      {"tiny left margin still shows", "Dialogue: M,0:00:01.00,0:00:02.00,S,,3,0,0,,x\n",
       "0:00:01.00 0:00:02.00 [S]HL0 {} x\n"},
      {"empty style, margins not numbers", "Dialogue: M,0:00:01.00,0:00:02.00,,,ab,,x1,,x\n",
       "0:00:01.00 0:00:02.00 [] {} x\n"},
      {"blanks leave all fields but the text",
       "Dialogue: Marked=0, 0:00:01.00 , 0:00:02.00 , Main Text , B o b , 10 , 0 , 0 , Fx , text  here\n",
       "0:00:01.00 0:00:02.00 [MainText]HL1 {Bob}  text  here\n"},
      // Only the fields that hold white space are compacted; their neighbours stay as they are.
      {"blanks in one field", "Dialogue: M,0:00:01.00,0:00:02.00,Main Text,Bob,0,0,0,,a  b\n",
       "0:00:01.00 0:00:02.00 [MainText] {Bob} a  b\n"},
      {"blanks in the first and the last split field", "Dialogue: M k,0:00:01.00,0:00:02.00,S,Bob,0,0,\t16 ,,x\n",
       "0:00:01.00 0:00:02.00 [S]VB16 {Bob} x\n"},
      {"blanks inside margins", "Dialogue: M,0:00:01.00,0:00:02.00,S,,1 280,6 4 0,1 23,,x\n",
       "0:00:01.00 0:00:02.00 [S]HL200HR0VB123 {} x\n"},
      {"time faults keep whole seconds", "Dialogue: M,0:00:0100,0:0002.00,S,,0,0,0,!Effect,Subtitle\n",
       "0:01:40.00 0:02:00.00 [S] {} !Effect,Subtitle\n"},
      {"tenths from the start time", "Dialogue: M,1:2:3.4,1:75:80.99,S,,0,0,0,,x\n", "1:02:03.40 2:16:20.00 [S] {} ,x\n"},
      // The digit count runs over the whole field when it is all digits, and is 0 after a trailing non-digit.
      {"all-digit start: hundredths", "Dialogue: M,12,0:00:02.00,S,,0,0,0,Fx,Hi\n", "12:00:00.00 0:00:02.00 [S] {} Hi\n"},
      {"all-digit start: thousandths", "Dialogue: M,100,0:00:02.00,S,,0,0,0,Fx,Hi\n",
       "100:00:00.00 0:00:02.00 [S] {} Fx,Hi\n"},
      {"start ending in a non-digit", "Dialogue: M,0:00:01.5s,0:00:02.50,S,,0,0,0,Fx,Hi\n",
       "0:00:01.00 0:00:02.00 [S] {} Fx,Hi\n"},
  });
}

// Left open by the format, decided here: fractions of any length are read
// exactly (up to 18 digits), a missing effect field loses no text, and a
// time that does not begin with a digit is 0.
TEST(SubStationAlpha, EventEdgesBeyondTheUsualRange) {
  // Longer fractions are cut, not rounded: .9999 gives .99. The unit still comes from the start
  // time, so a stop of .25 beside eighteen digits is next to nothing and shows as .00. With 25
  // digits the fraction is given up and the whole second stays. In the last of the three joined
  // lines the empty start has no digits, so the effect's comma stays and the text is ",c".
  expect_cases({
      {"four digits", "Dialogue: M,0:00:01.9999,0:00:02.5000,S,,0,0,0,Fx,t\n", "0:00:01.99 0:00:02.50 [S] {} Fx,t\n"},
      {"five digits", "Dialogue: M,0:00:01.12345,0:00:02.99999,S,,0,0,0,,t\n", "0:00:01.12 0:00:02.99 [S] {} ,t\n"},
      {"eighteen digits", "Dialogue: M,0:00:01.500000000000000000,0:00:02.25,S,,0,0,0,,t\n",
       "0:00:01.50 0:00:02.00 [S] {} ,t\n"},
      {"more digits than 64 bits hold", "Dialogue: M,0:00:01.5000000000000000000000000,0:00:02.00,S,,0,0,0,,t\n",
       "0:00:01.00 0:00:02.00 [S] {} ,t\n"},
      {"no effect field", "Dialogue: M,0:00:01.00,0:00:02.00,S,,0,0,0,Hello\n", "0:00:01.00 0:00:02.00 [S] {} Hello\n"},
      {"times without a leading digit", "Dialogue: M,0:00:05.00,0:00:06.00,S,,0,0,0,,a\n"
                                        "Dialogue: M,-0:00:06.84,x,S,,0,0,0,,b\n"
                                        "Dialogue: M,,0:00:09.00,S,,0,0,0,,c\n",
       "0:00:05.00 0:00:06.00 [S] {} a\n0:00:00.00 0:00:00.00 [S] {} b\n0:00:00.00 0:00:09.00 [S] {} ,c\n"},
      {"long style, huge margins", "Dialogue: M,0:00:01.00,0:00:02.00,AStyleNameFarLongerThanSeventeen,,99999999,"
                                   "-99999999999,123456789,,x\n",
       "0:00:01.00 0:00:02.00 [AStyleNameFarLongerThanSeventeen]HL15624999HR335544420VB123456789 {} x\n"},
  });
}

// White space goes from every field but the last; control bytes and bytes
// from 128 on are no white space and stay. A line one comma short is kept
// whole, with all of them.
TEST(SubStationAlpha, FieldsKeepAllButWhiteSpace) {
  // Mixes the white space to be removed (blank, tab, vertical tab, form feed) with bytes that must
  // stay: two control bytes and three from 128 on, which are negative where char is signed and so
  // easily misjudged by a character test.
  const std::string style = "a \x01\xa1\t\xff\x80!\x0b-\f\x1f";
  const std::string head = "Dialogue: M,0:00:01.00,0:00:02.00,";
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
  // written as one, "\x01b" would be the single byte 0x1b.
  EXPECT_EQ(run_reader(translate_SSA, head + style + ",B\x01" "b,0,0,0,,Hi\n").file,
            std::string(kHead) + "0:00:01.00 0:00:02.00 [a\x01\xa1\xff\x80!-\x1f] {B\x01" "b} Hi\n");
  // Three commas in the head and four here make seven, one too few for an event. The expected
  // comment has the blanks back, so removing them from the fields must not damage the line that is
  // written out.
  const std::string short_line = head + style + ",B,0,0,xx";
  EXPECT_EQ(run_reader(translate_SSA, short_line + "\n").file, std::string(kHead) + "# " + short_line + "\n");
}

// Each line end ends a line alike, and the trimmed line is what is split:
// blanks after the text go, blanks inside it stay.
TEST(SubStationAlpha, LineEndsAndTrimming) {
  // Ends the same line with LF, CR LF and a lone CR. The "!" after the CR is needed: a line end
  // straight after it would turn it into a second CR LF.
  const auto thrice = [](const std::string& line) { return line + "\n" + line + "\r\n" + line + "\r" + "!\n"; };
  // The closing "# !" shows that the lone CR ended its line and took no byte of the next one with
  // it.
  const auto three = [](const std::string& out) { return std::string(kHead) + out + out + out + "# !\n"; };
  struct Case {
    std::string_view name, line, output;
  };
  // Trimming comes before the split, so a line kept as a comment loses its trailing blanks too.
  // With an empty text the blank after the braces remains, since it belongs to the output layout
  // and not to the text. The right margin 0032 is read as decimal 32 and gives HR95.
  const std::vector<Case> cases = {
      {"text", "Dialogue:M,0:00:01.00,0:00:02.00,S,B,0000,0032,0000,,Hello there",
       "0:00:01.00 0:00:02.00 [S]HR95 {B} Hello there\n"},
      {"empty text", "Dialogue:M,0:00:01.00,0:00:02.00,S,B,0000,0032,0000,,", "0:00:01.00 0:00:02.00 [S]HR95 {B} \n"},
      {"text ending in blanks", "Dialogue:M,0:00:01.00,0:00:02.00,S,B,0,0,1 6,,ends in blanks \t ",
       "0:00:01.00 0:00:02.00 [S]VB16 {B} ends in blanks\n"},
      {"one comma short, ending in blanks", "Dialogue:M,0:00:01.00,0:00:02.00,S,B,0,0,0 text \t ",
       "# Dialogue:M,0:00:01.00,0:00:02.00,S,B,0,0,0 text\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_reader(translate_SSA, thrice(std::string(c.line))).file, three(std::string(c.output))) << c.name;
}

// A CR or LF ends the line even inside a field, and both halves then fall short of commas and
// become comments. Eight commas with nothing behind them are enough for an event with empty text.
// A NUL hides the rest of its line but not the next line; that input is given with its length, 54,
// because a view made from the bare literal would stop at the NUL.
TEST(SubStationAlpha, EventLinesAsTheyCome) {
  expect_cases({
      {"line ends and control bytes in the first fields",
       "Dialogue: M\r,0:00:01.00,0:00:02.00,S,B,0,0,0,,x\nnext\n"
       "Dialogue:\tM,0:00:01.00,0:00:02.00,S,B,0,0,0,,x\r\n"
       "Dialogue: M,0:00:01.00,0:00:02.00,S,B,0\n,0,0,,x\n"
       "Dialogue: M,0:00:01.00,0:00:02.00,S,B,0,0,0,\r\n"
       "Dialogue: M,0:00:01.00,0:00:02.00,S,B,0,0,0,,\t \nnext\n",
       "# Dialogue: M\n# ,0:00:01.00,0:00:02.00,S,B,0,0,0,,x\n# next\n"
       "0:00:01.00 0:00:02.00 [S] {B} x\n"
       "# Dialogue: M,0:00:01.00,0:00:02.00,S,B,0\n# ,0,0,,x\n"
       "0:00:01.00 0:00:02.00 [S] {B} \n0:00:01.00 0:00:02.00 [S] {B} \n# next\n"},
      {"NUL in the text", std::string_view("Dialogue: M,0:00:01.00,0:00:02.00,S,B,0,0,0,,a\0b\nnext\n", 54),
       "0:00:01.00 0:00:02.00 [S] {B} a\n# next\n"},
      {"keyword in any case", "dIALOGUE: M,0:00:01.00,0:00:02.00,*default,B,0,0,0,,x\n", "0:00:01.00 0:00:02.00 D0 {B} x\n"},
      {"not quite the default style", "Dialogue: M,0:00:01.00,0:00:02.00,*Defaulu,B,0,0,0,,x\n",
       "0:00:01.00 0:00:02.00 [*Defaulu] {B} x\n"},
      {"default style with another first byte", "Dialogue: M,0:00:01.00,0:00:02.00,+Default,B,0,0,0,,x\n",
       "0:00:01.00 0:00:02.00 [+Default] {B} x\n"},
      {"latest clock fields", "Dialogue: M,9:59:59.99,0:59:59.99,S,B,0,0,0,,x\n", "9:59:59.99 0:59:59.99 [S] {B} x\n"},
      {"sixty minutes", "Dialogue: M,0:60:00.00,0:00:60.00,S,B,0,0,0,,x\n", "1:00:00.00 0:01:00.00 [S] {B} x\n"},
      {"start in hundredths, stop in tenths", "Dialogue: M,0:00:01.00,0:00:02.5,S,B,0,0,0,,x\n",
       "0:00:01.00 0:00:02.05 [S] {B} x\n"},
      {"stop with a letter", "Dialogue: M,0:00:01.00,0:00:02.0x,S,B,0,0,0,,x\n", "0:00:01.00 0:00:02.00 [S] {B} x\n"},
      {"colon for the dot", "Dialogue: M,0:00:01:50,0:00:02.00,S,B,0,0,0,Fx,x\n", "0:00:01.50 0:00:02.00 [S] {B} x\n"},
      {"margins near zero", "Dialogue: M,0:00:01.00,0:00:02.00,S,B,000,00000,0000x,,x\n", "0:00:01.00 0:00:02.00 [S] {B} x\n"},
  });
}

// A line over the limit is read in pieces, and each later piece is classified as a line of its
// own. Here it has no colon, so it becomes a comment and no text is lost.
TEST(SubStationAlpha, OverlongLineArrivesInPieces) {
  const std::string prefix = "Dialogue: M,0:00:01.00,0:00:02.00,S,,0,0,0,,";
  const std::string text(kLineLimit + 100, 'a');
  const auto r = run_reader(translate_SSA, prefix + text + "\n");
  // The limit counts the whole line, so the 44 bytes of the prefix leave that much less room for
  // text in the first piece. The second piece gets the other 144 letters: the 100 above the limit
  // and the 44 pushed out.
  const size_t first = static_cast<size_t>(kLineLimit) - prefix.size();
  EXPECT_EQ(r.file, std::string(kHead) + "0:00:01.00 0:00:02.00 [S] {} " + text.substr(0, first) + "\n# " +
                        text.substr(first) + "\n");
}

// The input has an empty line and a line of blanks, both of which write a bare line end to the
// file and nothing to the console.
TEST(SubStationAlpha, EchoesAllButEmptyInputLines) {
  const std::string input =
      "[Script Info]\n"
      "\n"
      "Timer: 100\n"
      "   \n"
      "Style: S,F,1,c,0,0,0,0,0,0,0,0,0,0,0\n"
      "Dialogue: M,0:00:01.00,0:00:02.00,S,,0,0,0,,Hi\n"
      "Sound: M,0:00:01.00,0:00:02.00,S,,0,0,0,,ding.wav\n";
  // The expected output is held in three parts, split where those two lines stand, so the file's
  // text is the console's with a line end put in at each joint. The empty lines written after the
  // timer and before the style note belong to their entries and are echoed.
  const std::string info = std::string(kHead) + "# [Script Info]\n";
  const std::string timer = "# NOTE: script may need to be ramped  100% of original length.\n\n";
  const std::string rest = std::string(kStyleNote) +
                           "#       Font=F, size=1, color=c\n"
                           "#D1 JCHL0HR100VB0 [S]\n"
                           "0:00:01.00 0:00:02.00 [S] {} Hi\n"
                           "# SOUND: 0:00:01.00 0:00:02.00 [S] {} ding.wav\n";
  const auto r = run_reader(translate_SSA, input, true);
  EXPECT_EQ(r.console, info + timer + rest);
  EXPECT_EQ(r.file, info + "\n" + timer + "\n" + rest);
  EXPECT_EQ(run_reader(translate_SSA, input, false).console, "");
}

// Every real script converts, and each of its lines leaves at least one line
// behind.
TEST(SubStationAlpha, RealScriptsConvert) {
  namespace fs = std::filesystem;
  // The corpus is optional: without its directory the test is skipped instead of failing in the
  // directory iterator.
  if (!fs::is_directory(QUORVEX_CORPUS)) GTEST_SKIP() << QUORVEX_CORPUS_MISSING;
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(QUORVEX_CORPUS)) {
    // The comparison respects letter case, so a script ending in ".SSA" is passed over.
    if (e.path().extension() != ".ssa") continue;
    ++files;
    // Binary mode keeps CR LF and lone CR as they are in the script, so the translator and the
    // count below see the same bytes.
    std::ifstream f(e.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const auto r = run_reader(translate_SSA, bytes);
    const std::string name = e.path().filename().string();
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_TRUE(r.file.starts_with(kHead)) << name;
    EXPECT_EQ(r.console, "") << name;

    // Counts the lines with the limit that the overlong line test relies on, so a longer line
    // counts once for each piece, just as each piece writes output of its own.
    InStream in = InStream::from_memory(bytes);
    std::string lin;
    size_t lines = 0;
    while (qfgets(lin, kLineLimit, in)) ++lines;
    // The 3 stands for the line ends of kHead. The check is a lower bound because a style or a
    // timer writes more than one line for its input line.
    EXPECT_GE(static_cast<size_t>(std::count(r.file.begin(), r.file.end(), '\n')), lines + 3) << name;
  }
  // Without this a corpus directory that holds no scripts would pass with nothing converted.
  EXPECT_GE(files, 1u);
}

}  // namespace
}  // namespace quorvex
