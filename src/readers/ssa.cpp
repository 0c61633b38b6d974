// SubStation Alpha (.ssa) scripts: one "Keyword: field,field,..." line per
// item. The keyword before the first colon picks the kind of line and how
// many comma-separated fields it has; styles become two notes and a "#D"
// directive, the timer becomes a ramp note, the six timed kinds become event
// lines (five of them behind a comment label), everything else a comment.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>


#include "readers/readers.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/bytemask.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

// Bit k set for each field k a conversion looks at.
constexpr uint32_t field_bits(std::initializer_list<int> fields) {
  uint32_t bits = 0;
  for (const int k : fields) bits |= uint32_t{1} << k;
  return bits;
}

struct LineCode {
  std::string_view keyword;  // compared case-blind, blanks included
  int32_t code;
  int32_t fields;  // the keyword counts as field 0
  uint32_t read;   // the fields its conversion reads: only their white space has to go
};

constexpr uint32_t kStyleRead = field_bits({1, 2, 3, 4, 8, 9, 12, 13, 14, 15});
constexpr uint32_t kEventRead = field_bits({2, 3, 4, 5, 6, 7, 8, 9});

constexpr LineCode kDialogue = {"Dialogue", 4, 10, kEventRead};
constexpr LineCode lincode[] = {
    {"!", 1, 2, 0},
    {"Timer", 2, 2, field_bits({1})},
    {"Style", 3, 16, kStyleRead},
    kDialogue,
    {"Comment", 5, 10, kEventRead},
    {"Picture", 6, 10, kEventRead},
    {"Command", 7, 10, kEventRead},
    {"Sound", 8, 10, kEventRead},
    {"Movie", 9, 10, kEventRead},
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

// Bit k of `commas` is set when byte k of the n (at most kMaskBytes) at p is a
// comma, of `low` when it is below '!': white space is, and so are the
// control bytes, which the caller tells apart. A field is a few bytes long,
// so sixteen bytes at once hold the ends of two fields or more.
struct StopMask {
  uint32_t commas, low;
};

StopMask stop_mask(const char* p, size_t n) {
  if (n == kMaskBytes) return {equal_mask(p, ','), at_most_mask(p, ' ')};
  StopMask m{0, 0};
  for (size_t k = 0; k < n; ++k) {
    m.commas |= uint32_t{p[k] == ','} << k;
    m.low |= uint32_t{static_cast<unsigned char>(p[k]) <= ' '} << k;
  }
  return m;
}

// Splits the text after the colon at `colon` into the fields 1 to n-1 of
// `lc`: every field but the last loses its white space, the last runs to the
// end of the line untouched. All commas are found before anything is
// rewritten, so a line with too few of them (false) is still whole for its
// comment line; only fields that hold white space and are read later are
// compacted, and most hold none.
bool split_fields(LineRef lin, size_t colon, const LineCode& lc, Fields& f) {
  const std::string_view line(lin);
  f[0] = line.substr(0, colon);
  const size_t last = static_cast<size_t>(lc.fields) - 1;
  size_t i = 1;               // the field being scanned
  size_t begin = colon + 1;   // where it begins
  uint32_t blank_fields = 0;  // bit k set: field k holds white space
  for (size_t pos = begin; i < last; pos += kMaskBytes) {
    if (pos >= line.size()) return false;
    const StopMask m = stop_mask(line.data() + pos, std::min(kMaskBytes, line.size() - pos));
    for (uint32_t stops = m.commas | m.low; stops != 0; stops &= stops - 1) {
      const size_t k = static_cast<size_t>(std::countr_zero(stops));
      if ((m.commas >> k & 1) != 0) {
        f[i] = std::string_view(line.data() + begin, pos + k - begin);
        begin = pos + k + 1;
        if (++i == last) break;
      } else if (is_space(line[pos + k])) {
        blank_fields |= uint32_t{1} << i;
      }
    }
  }
  f[last] = line.substr(begin);
  blank_fields &= lc.read;
  for (size_t k = 0; blank_fields != 0; ++k, blank_fields >>= 1) {
    if ((blank_fields & 1) == 0) continue;
    std::string_view& field = f[k];
    char* const b = lin.data() + (field.data() - lin.data());
    char* e = b;
    for (const char ch : field)
      if (!is_space(ch)) *e++ = ch;
    // Every split field stays followed by a comma (see field_number).
    if (e != b + field.size()) *e = ',';
    field = std::string_view(b, static_cast<size_t>(e - b));
  }
  return true;
}

// Nearly every line of a script's events is a "Dialogue" line. Letters are
// equal case-blind exactly when they are equal with the case bit set.
bool is_dialogue(std::string_view line) {
  return line.size() > 8 && (detail::load8(line.data()) | 0x2020202020202020u) == detail::word_of("dialogue") &&
         line[8] == ':';
}

// The usual timed line holds no white space or control byte in fields 2 to
// 8 (times, style, name, margins), and they end within 64 bytes of the first
// comma: one map of those bytes gives their seven commas without a loop, and
// nothing needs compacting. Bit k of `commas` stands for byte k from field
// 2 on being a comma, of `low` for it being at most ' '.
struct FieldMap {
  uint64_t commas, low;
};

FieldMap map_fields(const char* p) {
  FieldMap m{0, 0};
  for (size_t off = 0; off < 64; off += kMaskBytes) {
    m.commas |= uint64_t{equal_mask(p + off, ',')} << off;
    m.low |= uint64_t{at_most_mask(p + off, ' ')} << off;
  }
  return m;
}

// The seven commas after fields 2 to 8, as offsets from field 2; false
// unless all lie in the map with no low byte before the last.
bool event_commas(FieldMap m, std::array<size_t, 7>& at) {
  for (size_t& a : at) {
    a = static_cast<size_t>(std::countr_zero(m.commas));
    m.commas &= m.commas - 1;
  }
  return at[6] < 64 && (m.low & ((uint64_t{1} << at[6]) - 1)) == 0;
}

// The fields of a line split at its colon, the first comma (before `base`,
// where field 2 starts) and the seven commas after it. Every bound lies
// within the line: no checked substr.
void set_event_fields(std::string_view line, size_t colon, size_t base, const std::array<size_t, 7>& at,
                      Fields& f) {
  const char* const p = line.data();
  f[0] = std::string_view(p, colon);
  f[1] = std::string_view(p + colon + 1, base - colon - 2);
  size_t begin = base;
  for (size_t k = 0; k < at.size(); ++k) {
    f[k + 2] = std::string_view(p + begin, base + at[k] - begin);
    begin = base + at[k] + 1;
  }
  f[9] = std::string_view(p + begin, line.size() - begin);
}

// The usual timed line, split without split_fields; false for any other,
// which split_fields takes as it is.
bool split_usual_event(std::string_view line, size_t colon, Fields& f) {
  const size_t n = line.size();
  if (n - colon <= kMaskBytes) return false;
  const uint32_t first = equal_mask(line.data() + colon + 1, ',');
  if (first == 0) return false;
  const size_t base = colon + 2 + static_cast<size_t>(std::countr_zero(first));  // field 2
  if (n - base < kMaskBytes) return false;
  // In a line without 64 bytes from field 2 on, the block of bytes from
  // `off` is read at `from`: the last 16 bytes of the line for a block that
  // would pass its end, the bytes before `off` shifted out.
  FieldMap m{0, 0};
  if (n - base >= 64) {
    m = map_fields(line.data() + base);
  } else {
    for (size_t off = 0; off < 64; off += kMaskBytes) {
      const size_t from = std::min(base + off, n - kMaskBytes);
      const size_t drop = base + off - from;
      m.commas |= (uint64_t{equal_mask(line.data() + from, ',')} >> drop) << off;
      m.low |= (uint64_t{at_most_mask(line.data() + from, ' ')} >> drop) << off;
    }
  }
  std::array<size_t, 7> at;
  if (!event_commas(m, at)) return false;
  set_event_fields(line, colon, base, at, f);
  return true;
}

// Reads the next line in place, as qfgets does (util/lines.h), where it is
// a usual Dialogue line and lies whole in the input buffer, and splits it.
// Its fields are mapped from the buffer before its end is known: no line
// end can come before its eighth comma, so the search for it starts there
// and the bytes of the first fields are scanned once. False, with the
// stream as it was, for any other line.
bool read_usual_dialogue(InStream& in, LineRef& lin, Fields& f) {
  const std::string_view avail = in.available();
  const size_t n = std::min(avail.size(), static_cast<size_t>(kLineLimit));
  char* const p = in.writable_data();
  constexpr size_t colon = 8;
  if (n < colon + 1 + kMaskBytes || !is_dialogue(std::string_view(p, n))) return false;
  // Field 1 ends within 16 bytes, with no byte that might end the line.
  const uint32_t first = equal_mask(p + colon + 1, ',');
  if (first == 0) return false;
  const int k = std::countr_zero(first);
  if ((at_most_mask(p + colon + 1, '\r') & ((uint32_t{1} << k) - 1)) != 0) return false;
  const size_t base = colon + 2 + static_cast<size_t>(k);
  if (n - base < 64) return false;
  std::array<size_t, 7> at;
  if (!event_commas(map_fields(p + base), at)) return false;
  const size_t text = base + at[6] + 1;
  const size_t end = text + detail::find_stop(p + text, n - text);
  if (!take_line_at(lin, in, end, n)) return false;
  // Trimmed as tstrip would trim it: the line starts with its keyword, and
  // the comma before the text stops the trim.
  size_t size = end;
  while (is_space(p[size - 1])) --size;
  lin = LineRef(p, size);
  set_event_fields(lin, colon, base, at, f);
  return true;
}

// The number at the start of a split field. The comma after the field ends
// the scan just as the field's end would, so the rest of the line can go
// with it: a longer text lets the scan take eight bytes at once.
int32_t field_number(std::string_view field, const char* line_end) {
  return atol(std::string_view(field.data(), static_cast<size_t>(line_end - field.data())));
}

// A margin, read as field_number does; the usual "0000" without a scan.
int32_t margin(std::string_view field, const char* line_end) {
  if (field.size() == 4 && std::memcmp(field.data(), "0000", 4) == 0) return 0;
  return field_number(field, line_end);
}

// A time field of exactly "H:MM:SS.FF", minutes and seconds below 60: its
// two fraction digits make hundredths the unit, and it prints back as typed.
bool usual_clock(std::string_view t) { return t.size() == 10 && prints_as_typed(t); }

// "*Default" case-blind; the first byte is no letter and must be equal.
bool is_default_style(std::string_view style) {
  return style.size() == 8 && (detail::load8(style.data()) | 0x2020202020202000u) == detail::word_of("*default");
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

// Writes an event line piece by piece into a buffer sized for the whole
// line beforehand: one size check per line instead of one per piece.
struct LineCursor {
  char* at;
  // Most pieces (times, style names, margins) are 4 to 16 bytes: two
  // fixed-size copies that may overlap are cheaper than a call.
  void put(std::string_view s) {
    const size_t n = s.size();
    if (n >= 8 && n <= 16) {
      std::memcpy(at, s.data(), 8);
      std::memcpy(at + n - 8, s.data() + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(at, s.data(), 4);
      std::memcpy(at + n - 4, s.data() + n - 4, 4);
    } else {
      std::copy(s.begin(), s.end(), at);
    }
    at += n;
  }
  void put(char c) { *at++ = c; }
  // "HL", "HR" or "VB" and the value.
  void put_part(std::string_view tag, int64_t value) {
    put(tag);
    at = put_dec(at, value);
  }
};

// Room for everything of an event line but its texts: two times, nine
// blanks, brackets, braces and the line feed, and three margin parts.
constexpr size_t kEventFrame = 2 * sizeof(TimeText::data) + 9 + 3 * (2 + kDecText);

// Builds the event line for fields 2 to 9 of a timed line that ends at
// `line_end`, behind `label`, and writes it.
void decode_ssaline(std::span<const std::string_view, 8> f, const char* line_end, std::string_view label,
                    Output& out) {
  const std::string_view start = f[0], stop = f[1], style = f[2], braced = f[3];

  // Both times as usually typed print as they are.
  const bool typed = usual_clock(start) && usual_clock(stop);
  const int64_t res = typed ? 100 : resolution_of(start);
  // Scripts timed in hundredths carry one more field (the effect) in front
  // of the text; a line without it keeps all it has.
  std::string_view text = f[7];
  if (res == 100) {
    // The effect is mostly empty: its comma comes first.
    const size_t comma = !text.empty() && text.front() == ',' ? 0 : text.find(',');
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }

  // Built straight into the output, in room for the longest such line.
  char* const t = out.room(kEventFrame + label.size() + style.size() + braced.size() + text.size());
  LineCursor w{t};
  w.put(label);
  if (typed) {
    w.put(start);
    w.put(' ');
    w.put(stop);
  } else {
    // A field without a leading digit leaves its record as it was: zero.
    TimeValue t0{}, t1{};
    strtotime(start, t0, res);
    strtotime(stop, t1, res);
    TimeText s0, s1;
    w.put(timetostr(t0, s0, 100));
    w.put(' ');
    w.put(timetostr(t1, s1, 100));
  }
  w.put(' ');

  if (is_default_style(style)) {
    w.put("D0");
  } else {
    w.put('[');
    w.put(style);
    w.put(']');
  }
  // A margin of 0 means "as the style says": no part at all.
  if (const int32_t m = margin(f[4], line_end); m != 0) w.put_part("HL", left_percent(m));
  if (const int32_t m = margin(f[5], line_end); m != 0) w.put_part("HR", right_percent(m));
  if (const int32_t m = margin(f[6], line_end); m != 0) w.put_part("VB", m);

  w.put(' ');
  w.put('{');
  w.put(braced);
  w.put('}');
  w.put(' ');
  w.put(text);
  w.put('\n');
  out.commit(static_cast<size_t>(w.at - t));
}

// "# ", the text and a line feed, handed over in one piece.
void comment_line(std::string_view text, std::string& tline, Output& out) {
  tline = "# ";
  tline += text;
  tline.push_back('\n');
  out.put(tline);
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

ReaderStatus translate_SSA(InStream& in, Output& out) {
  makecomment("Converted SSA script - you may notice title directive redundancy.\n\n", out);
  int32_t styles = 0;
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tline, tmp;
  LineRef lin;
  Fields f;

  while (true) {
    if (read_usual_dialogue(in, lin, f)) {
      decode_ssaline(std::span<const std::string_view, 8>(f.data() + 2, 8), lin.data() + lin.size(), event_label[0],
                     out);
      continue;
    }
    if (!qfgets(lin, spare, kLineLimit, in)) break;
    lin = lin.part(tstrip(lin.view()));
    if (lin.empty()) {
      out.file_only("\n");
      continue;
    }
    const bool dialogue = is_dialogue(lin);
    const size_t colon = dialogue ? 8 : lin.view().find(':');
    const LineCode* lc = dialogue                     ? &kDialogue
                         : colon == std::string::npos ? nullptr
                                                      : find_kind(std::string_view(lin).substr(0, colon));
    if (lc == nullptr || !((lc->fields == 10 && split_usual_event(lin, colon, f)) || split_fields(lin, colon, *lc, f))) {
      comment_line(lin, tline, out);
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
        decode_ssaline(std::span<const std::string_view, 8>(f.data() + 2, 8), lin.data() + lin.size(),
                       event_label[lc->code - 4], out);
        break;
      default:  // "!" lines, and any kind without a conversion of its own
        comment_line(lin, tline, out);
        break;
    }
  }
  return 0;
}

}  // namespace quorvex
