// SubStation Alpha (.ssa) scripts. Every line that means something is
// "Keyword: field,field,...": the keyword before the first colon says what
// the line is and how many comma-separated fields follow it; the last field
// is the rest of the line, commas and all. Every field but the last loses
// its white space.
//
//   [Script Info]
//   Timer: 100.0000
//   Style: Main,Arial,24,255,0,0,0,-1,0,1,2,2,32,32,20
//   Dialogue: M,0:00:01.00,0:00:03.50,Main,Bob,0032,0032,0020,,Hello, world
//   Sound: M,0:00:04.00,0:00:05.00,*Default,,0,0,0,,ding.wav
//
// becomes
//
//   # [Script Info]
//   # NOTE: script may need to be ramped  100.0000% of original length.
//   (an empty line)
//   (an empty line)
//   # NOTE: The following style needs these additional properties:
//   #       Font=Arial, size=24, color=255
//   #D1 SBJCHL5HR95VB20 [Main]
//   0:00:01.00 0:00:03.50 [Main]HL5HR95VB20 {Bob} Hello, world
//   # SOUND: 0:00:04.00 0:00:05.00 D0 {} ding.wav
//
// A line that begins with "[" heads a section. In a style section
// ("[V4 Styles]", "[V4+ Styles]", in any case) a Format line names the
// fields of the style lines after it, which are then read by those names:
//
//   [V4 Styles]
//   Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour,
//           BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment,
//           MarginL, MarginR, MarginV, AlphaLevel, Encoding       (one line)
//   Style: Default,Arial Narrow,26,65535,65535,65535,-2147483640,-1,0,1,3,0,2,30,30,30,0,0
//
// gives "#D1 SBJCHL4HR96VB30 [Default]". Alignment numbers mean other things
// in the two kinds of section (see the `just` tables). Style lines with no
// Format line before them in their section have the layout of the first
// example, and so does every style line outside a style section.
//
// Lines without a colon, with a keyword of no kind below, or with too few
// fields for their kind are kept as comments, as read, and so are section
// headers and Format lines. Empty lines stay empty lines, in the file only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/lines.h"
#include "output/output.h"
#include "readers/readers.h"
#include "util/fields.h"
#include "util/report.h"
#include "util/lines.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

enum class Kind : uint8_t { kRemark, kTimer, kStyle, kFormat, kEvent };

struct LineCode {
  std::string_view keyword;  // compared case-blind, blanks included
  Kind kind;
  size_t fields;             // the keyword counts as field 0
  std::string_view label;    // what stands in front of an event line
};

// The kinds of line, by keyword; the first that matches is taken.
constexpr LineCode lincode[] = {
    {"!", Kind::kRemark, 2, ""},
    {"Timer", Kind::kTimer, 2, ""},
    {"Style", Kind::kStyle, 16, ""},  // without a Format line; with one, as it names
    {"Format", Kind::kFormat, 2, ""},
    {"Dialogue", Kind::kEvent, 10, ""},
    {"Comment", Kind::kEvent, 10, "# "},
    {"Picture", Kind::kEvent, 10, "# GRAPHIC: "},
    {"Command", Kind::kEvent, 10, "# DOS COMMAND: "},
    {"Sound", Kind::kEvent, 10, "# SOUND: "},
    {"Movie", Kind::kEvent, 10, "# ANIM: "},
};

// Justification letter by alignment number; any other number centres.
// Style lines without a Format line: 1 left, 2 centre, 3 right.
constexpr std::string_view just = "CLCR";
// Under a Format line in a v4 section: 1 to 3 as above for bottom titles,
// 4 added for top titles and 8 for middle ones.
constexpr std::string_view just_v4 = "CLCRCLCRCLCR";
// In a v4+ section: the keys of a numeric keypad, 1 to 9, by column.
constexpr std::string_view just_v4plus = "CLCRLCRLCR";

constexpr size_t kMaxFields = 20;  // the most any kind of lincode has
using Fields = std::span<const std::string_view>;

// What is told of the lines that do not read as their keyword announces.
constexpr std::string_view kShortEvent = "event line without its ten fields: kept as a comment";
constexpr std::string_view kShortStyle = "style line without its 15 fields: kept as a comment";
constexpr std::string_view kShortNamedStyle = "style line with fewer fields than its Format line names: kept as a comment";
constexpr std::string_view kBadTime = "event time not of the shape H:MM:SS.FF: read as 0";
constexpr std::string_view kBadFraction = "event time with a fraction too long to read: the fraction read as 0";

// A field that a style line does not have.
constexpr size_t kNoField = std::numeric_limits<size_t>::max();

// Where the fields that a style's conversion reads stand in a style line,
// the keyword being field 0, and how many fields the line has. Without a
// Format line fields 5 to 7, 10 and 11 are not read.
struct StyleLayout {
  bool named = false;                     // made from a Format line
  size_t fields = 16;                     // the keyword counts as field 0
  std::string_view letters = just;        // justification letters by alignment number
  size_t name = 1;  // "*Default", in any case, names the default style
  size_t font = 2, size = 3, colour = 4;  // reported in a note
  size_t bold = 8;                        // a number: nonzero adds "SB"
  size_t italic = 9;                      // a number: nonzero adds "SI"
  size_t alignment = 12;                  // a number, made a letter by `letters`
  size_t margin_left = 13, margin_right = 14;
  size_t margin_vertical = 15;  // the last field: only its leading number is read
};
constexpr StyleLayout kStyleLayout;

// The names under which a Format line gives those fields.
struct StyleFieldName {
  std::string_view name;  // compared case-blind, white space ignored
  size_t StyleLayout::*at;
};
constexpr StyleFieldName style_field_names[] = {
    {"Name", &StyleLayout::name},
    {"Fontname", &StyleLayout::font},
    {"Fontsize", &StyleLayout::size},
    {"PrimaryColour", &StyleLayout::colour},
    {"Bold", &StyleLayout::bold},
    {"Italic", &StyleLayout::italic},
    {"Alignment", &StyleLayout::alignment},
    {"MarginL", &StyleLayout::margin_left},
    {"MarginR", &StyleLayout::margin_right},
    {"MarginV", &StyleLayout::margin_vertical},
};

// Where the fields of an event line (Dialogue and the other timed kinds)
// stand; field 1 is not read.
struct EventLayout {
  size_t start = 2, stop = 3;
  size_t style = 4;
  size_t speaker = 5;  // written in braces
  size_t margin_left = 6, margin_right = 7, margin_vertical = 8;
  size_t rest = 9;  // the rest of the line, which holds the text
};
constexpr EventLayout kEventLayout;

// The field list starts with room for every kind's fields; only a Format
// line can ask for more.
constexpr bool fits(const LineCode& lc) { return lc.fields >= 2 && lc.fields <= kMaxFields; }
static_assert(std::all_of(std::begin(lincode), std::end(lincode), fits));

// A style line without a Format line has the fields its row of lincode gives.
constexpr size_t fields_of(Kind kind) {
  for (const LineCode& lc : lincode)
    if (lc.kind == kind) return lc.fields;
  return 0;
}
static_assert(fields_of(Kind::kStyle) == kStyleLayout.fields);

// The timer line has one field: the rest of the line, blanks included; so
// has the Format line, the names of the fields.
constexpr size_t kRamp = 1;
constexpr size_t kFieldNames = 1;

const LineCode* find_kind(std::string_view keyword) {
  for (const LineCode& lc : lincode)
    if (iequals(keyword, lc.keyword)) return &lc;
  return nullptr;
}

// Splits the text after the keyword's colon into fields 1 to fields - 1,
// all of which the line must hold, into f[0, fields). Every field but the
// last then loses its white space where it stands in the line; a line with
// too few fields is left whole, for its comment.
bool split_line(WritableText lin, size_t colon, size_t fields, std::vector<std::string_view>& f) {
  const std::string_view line = lin.view();
  if (f.size() < fields) f.resize(fields);
  f[0] = line.substr(0, colon);
  const size_t count = fields - 1;
  if (split_fields(line.substr(colon + 1), ',', count, &f[1]) != count) return false;
  stripspc_fields(lin, &f[1], count - 1);
  return true;
}

// The kinds of section, as their header line names them.
enum class Section : uint8_t { kOther, kStylesV4, kStylesV4Plus };

bool is_section_header(std::string_view line) { return line.starts_with('['); }

Section section_of(std::string_view header) {
  if (strpos("Styles", header, true) < 0) return Section::kOther;
  return header.find('+') == std::string_view::npos ? Section::kStylesV4 : Section::kStylesV4Plus;
}

// Whether a name in a Format line is `name`, letter case and white space
// aside.
bool is_field_name(std::string_view written, std::string_view name) {
  size_t k = 0;
  for (const char c : written) {
    if (is_space(c)) continue;
    if (k == name.size() || to_lower(c) != to_lower(name[k])) return false;
    ++k;
  }
  return k == name.size();
}

// The layout of the style lines under a Format line whose field names are
// `names` (the text after its colon): as many fields as it names, each read
// field where its name first stands, or nowhere.
StyleLayout layout_of(std::string_view names, Section section) {
  StyleLayout layout;
  layout.named = true;
  layout.letters = section == Section::kStylesV4Plus ? just_v4plus : just_v4;
  for (const StyleFieldName& n : style_field_names) layout.*n.at = kNoField;
  size_t field = 1;
  for (;; ++field) {
    const size_t comma = names.find(',');
    for (const StyleFieldName& n : style_field_names)
      if (layout.*n.at == kNoField && is_field_name(names.substr(0, comma), n.name)) layout.*n.at = field;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  layout.fields = field + 1;
  return layout;
}

// A field of a style line; one that its Format line does not name is empty.
std::string_view style_field(Fields f, size_t at) { return at < f.size() ? f[at] : std::string_view(); }

bool is_default_style(std::string_view style) { return iequals(style, "*Default"); }

// Margins are given in pixels of a 640-wide screen, directives in percent.
int64_t left_percent(int32_t m) { return int64_t{m} * 100 / 640; }
int64_t right_percent(int32_t m) { return 100 - int64_t{m} * 100 / 640; }

char justification(std::string_view letters, int32_t alignment) {
  return alignment >= 0 && static_cast<size_t>(alignment) < letters.size() ? letters[static_cast<size_t>(alignment)]
                                                                            : 'C';
}

// 10 to the number of digits that end the start time: the fraction's digit
// count sets the time unit of both times. From 19 digits on the power would
// not fit 64 bits; it stays at 10^18.
int64_t resolution_of(std::string_view start) {
  int64_t res = 1;
  for (size_t k = start.size(); k > 0 && is_digit(start[k - 1]); --k) {
    if (res > std::numeric_limits<int64_t>::max() / 10) break;
    res *= 10;
  }
  return res;
}

// An event's margin part, such as "HL5"; a margin of 0 keeps the style's
// own and adds no part at all.
void add_margin(std::string& directive, std::string_view key, int32_t margin, int64_t value) {
  if (margin == 0) return;
  directive += key;
  append_dec(directive, value);
}

// Writes the event line of the fields `f` of a timed line, behind `label`.
// `directive` is room for the event's directive field.
void decode_ssaline(Fields f, std::string_view label, std::string& directive, Output& out, const Report& report) {
  constexpr EventLayout at = kEventLayout;
  const int64_t res = resolution_of(f[at.start]);
  // A time without a leading digit leaves its record as it was: zero.
  TimeValue start{}, stop{};
  const int start_read = strtotime(f[at.start], start, res);
  const int stop_read = strtotime(f[at.stop], stop, res);
  if (start_read == 1 || stop_read == 1) report.warn(kBadTime);
  else if (start_read != 0 || stop_read != 0) report.warn(kBadFraction);

  // The style, "D0" for the default one, then the margins that differ from
  // the style's.
  directive.clear();
  if (is_default_style(f[at.style])) {
    directive += "D0";
  } else {
    directive += '[';
    directive += f[at.style];
    directive += ']';
  }
  const int32_t left = atol(f[at.margin_left]);
  const int32_t right = atol(f[at.margin_right]);
  const int32_t vertical = atol(f[at.margin_vertical]);
  add_margin(directive, "HL", left, left_percent(left));
  add_margin(directive, "HR", right, right_percent(right));
  add_margin(directive, "VB", vertical, vertical);

  // Scripts timed in hundredths carry one more field (the effect) in front
  // of the text; a line without it keeps all it has.
  std::string_view text = f[at.rest];
  if (res == 100) {
    if (const size_t comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }

  put_event(out, label, Clock::of_time(start), Clock::of_time(stop),
            {directive, " {", f[at.speaker], "} ", text});
}

// Two notes for what a Quenza style cannot hold, then its "#D" directive;
// `f` holds the fields of the style line, laid out as `at` says. Returns the
// style counter after this style: the default style is D0 and takes no
// number.
int32_t convert_style(Fields f, const StyleLayout& at, int32_t styles, Output& out) {
  put_line(out, {});  // an empty line in front of each style
  makecomment("NOTE: The following style needs these additional properties:", out);
  std::string tmp = "      Font=";
  tmp += style_field(f, at.font);
  tmp += ", size=";
  append_dec(tmp, atoi(style_field(f, at.size)));
  tmp += ", color=";
  tmp += style_field(f, at.colour);
  makecomment(tmp, out);

  // The name may be the last field, which keeps its white space; trimmed.
  std::string_view name = tstrip(style_field(f, at.name));
  int32_t number = 0;
  if (is_default_style(name)) {
    name = "D";
  } else {
    if (styles < std::numeric_limits<int32_t>::max()) ++styles;
    number = styles;
  }

  StyleDirective d(number);
  if (atoi(style_field(f, at.italic)) != 0) d.flag("SI");
  if (atoi(style_field(f, at.bold)) != 0) d.flag("SB");
  d.letter("J", justification(at.letters, atoi(style_field(f, at.alignment))))
      .number("HL", left_percent(atol(style_field(f, at.margin_left))))
      .number("HR", right_percent(atol(style_field(f, at.margin_right))))
      .number("VB", atol(style_field(f, at.margin_vertical)));
  std::string tail(1, '[');
  tail += name;
  tail += ']';
  d.put(out, tail);
  return styles;
}

}  // namespace

ReaderStatus translate_SSA(Lines& lines, Output& out, const Report& report) {
  makecomment("Converted SSA script - you may notice title directive redundancy.\n\n", out);
  int32_t styles = 0;
  Section section = Section::kOther;
  StyleLayout layout = kStyleLayout;  // of the style lines from here on
  std::string directive;
  std::vector<std::string_view> f(kMaxFields);

  // Fields lose their white space where they stand in the line.
  while (auto read = lines.qfgets_writable()) {
    const WritableText lin = read->text.part(tstrip(read->text.view()));
    const std::string_view line = lin.view();
    if (line.empty()) {
      out.file_only("\n");
      continue;
    }
    if (is_section_header(line)) {  // a new section starts without a Format line
      section = section_of(line);
      layout = kStyleLayout;
      makecomment(line, out);
      continue;
    }
    const size_t colon = line.find(':');
    const LineCode* const lc = colon == std::string_view::npos ? nullptr : find_kind(line.substr(0, colon));
    // A style line has the fields its section's Format line names, if any.
    if (lc == nullptr) {
      makecomment(line, out);
      continue;
    }
    if (!split_line(lin, colon, lc->kind == Kind::kStyle ? layout.fields : lc->fields, f)) {
      if (lc->kind == Kind::kEvent) report.warn(kShortEvent);
      if (lc->kind == Kind::kStyle) report.warn(layout.named ? kShortNamedStyle : kShortStyle);
      makecomment(line, out);
      continue;
    }

    switch (lc->kind) {
      case Kind::kRemark:  // not split, so still the line as read
        makecomment(line, out);
        break;
      case Kind::kTimer:
        put_line(out, {"# NOTE: script may need to be ramped ", f[kRamp], "% of original length."});
        put_line(out, {});  // an empty line after the note
        break;
      case Kind::kStyle:
        styles = convert_style(Fields(f).first(layout.fields), layout, styles, out);
        break;
      case Kind::kFormat:  // names the fields of style lines, in a style section only; not split
        if (section != Section::kOther) layout = layout_of(f[kFieldNames], section);
        makecomment(line, out);
        break;
      case Kind::kEvent:
        decode_ssaline(f, lc->label, directive, out, report);
        break;
    }
  }
  return 0;
}

}  // namespace quorvex
