// SubStation Alpha (.ssa) scripts: one "Keyword: field,field,..." line per
// item. The keyword before the first colon picks the kind of line and how
// many comma-separated fields it has; styles become two notes and a "#D"
// directive, the timer becomes a ramp note, the six timed kinds become event
// lines (five of them behind a comment label), everything else a comment.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

struct LineCode {
  std::string_view keyword;  // compared case-blind, blanks included
  int32_t code;
  int32_t fields;  // the keyword counts as field 0
};

constexpr LineCode lincode[] = {
    {"!", 1, 2},         {"Timer", 2, 2},    {"Style", 3, 16}, {"Dialogue", 4, 10}, {"Comment", 5, 10},
    {"Picture", 6, 10},  {"Command", 7, 10}, {"Sound", 8, 10}, {"Movie", 9, 10},
};

// Justification letter by alignment number.
constexpr std::array<char, 4> just = {'C', 'L', 'C', 'R'};

// What stands in front of the event line of each timed kind (4 to 9).
constexpr std::string_view event_label[] = {"", "# ", "# GRAPHIC: ", "# DOS COMMAND: ", "# SOUND: ", "# ANIM: "};

constexpr size_t kMaxFields = 20;
using Fields = std::array<std::string_view, kMaxFields>;

// Margins are given in pixels of a 640-wide screen, directives in percent.
int64_t left_percent(int32_t m) { return int64_t{m} * 100 / 640; }
int64_t right_percent(int32_t m) { return 100 - int64_t{m} * 100 / 640; }

const LineCode* find_kind(std::string_view keyword) {
  for (const LineCode& lc : lincode)
    if (iequals(keyword, lc.keyword)) return &lc;
  return nullptr;
}

// Splits the text after the colon at `colon` into fields 1 to n-1, in place:
// every field but the last loses its white space, the last runs to the end of
// the line untouched. False when the line has too few commas.
bool split_fields(std::string& lin, size_t colon, int32_t n, Fields& f) {
  f[0] = std::string_view(lin).substr(0, colon);
  size_t begin = colon + 1;
  for (int32_t i = 2; i < n; ++i) {
    const size_t comma = lin.find(',', begin);
    if (comma == std::string::npos) return false;
    char* const b = lin.data() + begin;
    char* e = b;
    for (char* p = b; p != lin.data() + comma; ++p)
      if (!is_space(*p)) *e++ = *p;
    f[static_cast<size_t>(i) - 1] = std::string_view(b, static_cast<size_t>(e - b));
    begin = comma + 1;
  }
  f[static_cast<size_t>(n) - 1] = std::string_view(lin).substr(begin);
  return true;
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

void append_part(std::string& line, std::string_view tag, int64_t value) {
  line += tag;
  append_dec(line, value);
}

// Appends the event line for fields 2 to 9 of a timed line to `line`.
void decode_ssaline(std::span<const std::string_view, 8> f, std::string& line) {
  const std::string_view start = f[0], stop = f[1], style = f[2], braced = f[3];
  const std::string_view text_field = f[7];

  const int64_t res = resolution_of(start);
  // A field without a leading digit leaves its record as it was: zero.
  TimeValue t0{}, t1{};
  strtotime(start, t0, res);
  strtotime(stop, t1, res);
  TimeText s0, s1;
  line += timetostr(t0, s0, 100);
  line.push_back(' ');
  line += timetostr(t1, s1, 100);
  line.push_back(' ');

  if (iequals(style, "*Default")) {
    line += "D0";
  } else {
    line.push_back('[');
    line += style;
    line.push_back(']');
  }
  // A margin of 0 means "as the style says": no part at all.
  if (const int32_t m = atol(f[4]); m != 0) append_part(line, "HL", left_percent(m));
  if (const int32_t m = atol(f[5]); m != 0) append_part(line, "HR", right_percent(m));
  if (const int32_t m = atol(f[6]); m != 0) append_part(line, "VB", m);

  line += " {";
  line += braced;
  line += "} ";
  // Scripts timed in hundredths carry one more field (the effect) in front
  // of the text; a line without it keeps all it has.
  std::string_view text = text_field;
  if (res == 100) {
    if (const size_t comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  line += text;
  line.push_back('\n');
}

// Fields 1 to 15 of a style line: notes for what Quenza cannot express,
// then the style directive. Returns the style counter after this style.
int32_t convert_style(const Fields& f, int32_t styles, std::string& tline, std::string& tmp, Output& out) {
  out.put("\n");
  makecomment("NOTE: The following style needs these additional properties:", out);
  tmp = "      Font=";
  tmp += f[2];
  tmp += ", size=";
  append_dec(tmp, atoi(f[3]));
  tmp += ", color=";
  tmp += f[4];
  makecomment(tmp, out);

  std::string_view name = tstrip(f[1]);
  int32_t number = 0;
  if (iequals(name, "*Default")) {
    name = "D";
  } else {
    if (styles < std::numeric_limits<int32_t>::max()) ++styles;
    number = styles;
  }
  const int32_t align = atoi(f[12]);

  tline = "#D";
  append_dec(tline, number);
  tline.push_back(' ');
  if (atoi(f[9]) != 0) tline += "SI";
  if (atoi(f[8]) != 0) tline += "SB";
  tline.push_back('J');
  tline.push_back(align >= 0 && align < static_cast<int32_t>(just.size()) ? just[static_cast<size_t>(align)] : 'C');
  append_part(tline, "HL", left_percent(atol(f[13])));
  append_part(tline, "HR", right_percent(atol(f[14])));
  append_part(tline, "VB", atol(f[15]));
  tline += " [";
  tline += name;
  tline += "]\n";
  out.put(tline);
  return styles;
}

}  // namespace

int16_t translate_SSA(InStream& in, Output& out) {
  makecomment("Converted SSA script - you may notice title directive redundancy.\n\n", out);
  int32_t styles = 0;
  std::string lin, tline, tmp;
  Fields f;

  while (qfgets(lin, kLineLimit, in)) {
    tstrip(lin);
    // Comments show the line as read; splitting rewrites lin.
    tmp = lin;
    if (lin.empty()) {
      out.file_only("\n");
      continue;
    }
    const size_t colon = lin.find(':');
    const LineCode* lc = colon == std::string::npos ? nullptr : find_kind(std::string_view(lin).substr(0, colon));
    if (lc == nullptr || !split_fields(lin, colon, lc->fields, f)) {
      makecomment(tmp, out);
      continue;
    }

    switch (lc->code) {
      case 2:
        tline = "# NOTE: script may need to be ramped ";
        tline += f[1];
        tline += "% of original length.\n\n";
        out.put(tline);
        break;
      case 3:
        styles = convert_style(f, styles, tline, tmp, out);
        break;
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
        tline = event_label[lc->code - 4];
        decode_ssaline(std::span<const std::string_view, 8>(f.data() + 2, 8), tline);
        out.put(tline);
        break;
      default:  // "!" lines, and any kind without a conversion of its own
        makecomment(tmp, out);
        break;
    }
  }
  return 0;
}

}  // namespace quorvex
