// ZeroG (.zeg) scripts: one definition or event per line, its kind named by
// the first letter (either case); blank lines are skipped.
//
//   C1 (255 128 0)                                          palette entry
//   F Arial 24 bold                                         font
//   S Title Arial 0 64 576 400 460 1 1 15 0 0 10 10 1.50 0  style
//   E 1 0:00:01.00 0:00:03.50 Title Bob Hello there         event
//
// becomes
//
//   #Palette 2 63 32 0
//
//   # FIX THE FOLLOWING FONT ASSIGNMENT:
//   #Font 1 Arial 24 bold
//
//   # ZeroG STYLE 1: Title Arial 0 64 576 400 460 1 1 15 0 0 10 10 1.50 0
//   # Genlock events for this style: fade-in 6, fade-out 6
//   #D1 F1HL10HR90JLW1VT333VB16VTVH150CF15CB0 Title
//
//   0:00:01.00 0:00:03.50 [Title] {Bob} Hello there
//
// Anything else is kept as a comment. Fonts and styles are known by the slot
// they take in this file's name tables; slot 0 is always DEFAULT. An event
// line must name a style defined above it, else it is commented out as bad
// and its code (1 to 7) becomes the file's status.
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/readers.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/report.h"
#include "util/lines.h"
#include "util/scan.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr size_t kFontSlots = 10;
constexpr size_t kStyleSlots = 40;
// The status of a file whose name tables could not be had.
constexpr ReaderStatus kNoTables = 100;
constexpr std::string_view kDefault = "DEFAULT";
constexpr int64_t kRes = 100;  // times count hundredths

constexpr std::string_view kFixFontNote = "FIX THE FOLLOWING FONT ASSIGNMENT:";
constexpr std::string_view kBadNote = "NEXT LINE WAS BAD; commented out:";
constexpr std::string_view kFontsFullNote = "FONT TABLE FULL; commented out:";
constexpr std::string_view kStylesFullNote = "STYLE TABLE FULL; commented out:";

// A bad event line's code is the number of words it has when it stops short
// of the text (1 to 6), or this one when it names no defined style.
constexpr int16_t kUnknownStyle = 7;

// What each code means, as the warning for its line says it.
constexpr std::string_view kBadEventWarning[] = {
    "",
    "event line without its fields: kept as a comment",
    "event line without a start time: kept as a comment",
    "event line without a stop time: kept as a comment",
    "event line without a style: kept as a comment",
    "event line without a voice: kept as a comment",
    "event line without a text: kept as a comment",
    "event line naming a style not defined above it: kept as a comment",
};
constexpr std::string_view kFontsFull = "font table full (10 fonts): kept as a comment";
constexpr std::string_view kShortPalette = "palette line not of the shape C n (r g b): what is missing reads as 0";
constexpr std::string_view kShortStyle = "style line with fields missing: they read as 0";
constexpr std::string_view kNamelessFont = "font line without a name: it names the default font";
constexpr std::string_view kStylesFull = "style table full (40 styles): kept as a comment";

// The text from index `from` on; empty for a line too short to have it.
std::string_view rest(std::string_view s, size_t from) { return from < s.size() ? s.substr(from) : ""; }

// A number as "%d" prints it.
std::string dec(int64_t v) { return std::to_string(v); }

// Colours 1 and 2 trade places.
int32_t swap_colour(int32_t c) { return c == 1 ? 2 : c == 2 ? 1 : c; }

// A fade count in frames of the output; short fades are dropped.
int64_t fade(int32_t count) { return count >= 4 ? int64_t{count} * 60 / 100 : 0; }

// Alignment codes as directive letters.
char justify(int32_t code) { return code == 1 ? 'L' : code == 4 ? 'R' : 'C'; }
char vertical(int32_t code) { return code == 1 ? 'T' : code == 3 ? 'M' : 'B'; }

// Fonts or styles defined so far in this file, by slot; slot 0 is DEFAULT.
// Names compare case-blind.
class NameTable {
 public:
  explicit NameTable(size_t slots) : slots_(slots) {
    names_.reserve(slots);
    names_.emplace_back(kDefault);
  }
  // The first slot holding `name`, or -1.
  int32_t find(std::string_view name) const {
    for (size_t k = 0; k < names_.size(); ++k)
      if (iequals(names_[k], name)) return static_cast<int32_t>(k);
    return -1;
  }
  // A definition's slot: 0 for DEFAULT or a missing name, which define
  // nothing; the next free one otherwise (a name defined again takes
  // another); -1 when the table is full.
  int32_t define(std::string_view name) {
    if (name.empty() || iequals(name, kDefault)) return 0;
    if (names_.size() >= slots_) return -1;
    names_.emplace_back(name);
    return static_cast<int32_t>(names_.size() - 1);
  }

 private:
  size_t slots_;
  std::vector<std::string> names_;
};

// A blank line, a note, and the line itself as a comment.
void comment_out(std::string_view note, std::string_view line, Output& out) {
  put_line(out, {});
  makecomment(note, out);
  makecomment(line, out);
}

// "C n ( r g b )": colours 1 and 2 trade places, components are in quarters.
void palette_line(std::string_view line, const Report& report, Output& out) {
  int32_t n = 0, r = 0, g = 0, b = 0;
  if (!Scanner(rest(line, 1)).num(n).blank().lit('(').blank().num(r).blank().num(g).blank().num(b).blank().lit(')').ok())
    report.warn(kShortPalette);
  put_line(out, {"#Palette ", dec(swap_colour(n)), " ", dec(r / 4), " ", dec(g / 4), " ", dec(b / 4)});
  put_line(out, {});
}

// "F name ...": the name takes a slot; the line is quoted for the user to fix.
void font_line(std::string_view line, NameTable& fonts, const Report& report, Output& out) {
  std::string_view name;
  if (!Scanner(rest(line, 1)).word(name).ok()) report.warn(kNamelessFont);
  const int32_t slot = fonts.define(name);
  if (slot < 0) {
    report.warn(kFontsFull);
    comment_out(kFontsFullNote, line, out);
    return;
  }
  makecomment(kFixFontNote, out);
  put_line(out, {"#Font ", dec(slot), " ", rest(line, 2)});
  put_line(out, {});
}

// The fields of a style line, after its first two bytes:
//   name font - hl hr vt vb j v cf - cb fade_in fade_out vh.frac w
struct StyleFields {
  std::string_view name, font, frac;
  int32_t unused = 0, hl = 0, hr = 0, vt = 0, vb = 0, j = 0, v = 0, cf = 0, unused_colour = 0, cb = 0;
  int32_t fade_in = 0, fade_out = 0, vh = 0, w = 0;
};

// "Sx name font ...": the name takes a slot (DEFAULT is slot 0), the font is
// found by name; positions on a 640 by 480 frame become percent of its width
// and 400ths of its height.
void style_line(std::string_view line, NameTable& styles, const NameTable& fonts, const Report& report,
                Output& out) {
  StyleFields f;
  const bool whole = Scanner(rest(line, 2))
      .word(f.name)
      .word(f.font)
      .num(f.unused)
      .num(f.hl)
      .num(f.hr)
      .num(f.vt)
      .num(f.vb)
      .num(f.j)
      .num(f.v)
      .num(f.cf)
      .num(f.unused_colour)
      .num(f.cb)
      .num(f.fade_in)
      .num(f.fade_out)
      .num(f.vh)
      .lit('.')
      .word(f.frac)
      .num(f.w)
      .ok();

  const int32_t slot = styles.define(f.name);
  if (!whole && slot >= 0) report.warn(kShortStyle);
  if (slot < 0) {
    report.warn(kStylesFull);
    comment_out(kStylesFullNote, line, out);
    return;
  }
  const int32_t font = std::max(fonts.find(f.font), int32_t{0});
  const int64_t fade_in = fade(f.fade_in);
  const int64_t fade_out = fade(f.fade_out);
  // The fraction's first two bytes count hundredths: "1.5" is 1.05.
  const int64_t vh = int64_t{f.vh} * 100 + atoi(f.frac.substr(0, 2));

  put_line(out, {"# ZeroG STYLE ", dec(slot), ": ", rest(line, 2)});
  if (fade_in != 0 || fade_out != 0)
    put_line(out, {"# Genlock events for this style: fade-in ", dec(fade_in), ", fade-out ", dec(fade_out)});
  StyleDirective(slot)
      .number("F", font)
      .number("HL", int64_t{f.hl} * 100 / 640)
      .number("HR", int64_t{f.hr} * 100 / 640)
      .letter("J", justify(f.j))
      .number("W", int64_t{f.w} + 1)
      .number("VT", int64_t{f.vt} * 400 / 480)
      .number("VB", (480 - int64_t{f.vb}) * 400 / 480)
      .letter("V", vertical(f.v))
      .number("VH", vh)
      .number("CF", swap_colour(f.cf))
      .number("CB", swap_colour(f.cb))
      .put(out, f.name);
  put_line(out, {});
}

// Steps from the word at `at` to the next one; false when none follows.
bool next_word(std::string_view line, size_t& at) {
  at = nextnonspc(line, at);
  return at < line.size();
}

// The word that starts at `at`; `at` moves on to the next word, or to the
// end of the line when none follows.
std::string_view take_word(std::string_view line, size_t& at) {
  const size_t end = skip_word(line, at);
  const std::string_view word = line.substr(at, end - at);
  at = skip_space(line, end);
  return word;
}

// "E - start stop style voice text...": writes the event line and returns 0,
// or returns the code of a bad line and writes nothing. The times carry over
// from line to line: one that does not parse prints what its parse left of
// the one before, and a line that stops short still parses the times it has.
int16_t event_line(std::string_view line, TimeValue& start, TimeValue& stop, const NameTable& styles, Output& out) {
  size_t at = 0;  // the keyword
  if (!next_word(line, at)) return 1;
  // the word after the keyword is not used
  if (!next_word(line, at)) return 2;
  strtotime(line.substr(at), start, kRes);
  if (!next_word(line, at)) return 3;
  strtotime(line.substr(at), stop, kRes);
  if (!next_word(line, at)) return 4;
  const std::string_view style = take_word(line, at);
  if (at == line.size()) return 5;
  const std::string_view voice = take_word(line, at);
  if (at == line.size()) return 6;
  const std::string_view text = line.substr(at);
  if (styles.find(style) < 0) return kUnknownStyle;

  put_event(out, Clock::of_time(start), Clock::of_time(stop),
            {"[", style, "] {", voice, "} ", text});
  return 0;
}

}  // namespace

ReaderStatus translate_ZEG(Lines& lines, Output& out, const Report& report) {
  // The name tables are had before any input is read; without them nothing
  // is converted. Memory that runs out later is the conversion's fault, as
  // in every format.
  std::optional<NameTable> fonts, styles;
  try {
    fonts.emplace(kFontSlots);
    styles.emplace(kStyleSlots);
  } catch (const std::bad_alloc&) {
    fonts.reset();
    styles.reset();
    report.warn_at(0, "out of memory for the name tables");
    out.console_only("Memory error!\n");
    return kNoTables;
  }

  int16_t status = 0;
  TimeValue start, stop;
  while (auto lin = lines.qfgets()) {
    const std::string_view line = tstrip(lin->text);
    if (line.empty()) continue;
    switch (to_upper(line[0])) {
      case 'C':
        palette_line(line, report, out);
        break;
      case 'F':
        font_line(line, *fonts, report, out);
        break;
      case 'S':
        style_line(line, *styles, *fonts, report, out);
        break;
      case 'E':
        if (const int16_t code = event_line(line, start, stop, *styles, out); code != 0) {
          status = code;
          report.warn(kBadEventWarning[code]);
          comment_out(kBadNote, line, out);
        }
        break;
      default:
        makecomment(line, out);
        break;
    }
  }
  return status;
}

}  // namespace quorvex
