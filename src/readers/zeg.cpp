// ZeroG (.zeg) scripts: one definition or event per line, its kind named by
// the first letter.
//   C n ( r g b )                              palette entry
//   F name ...                                 font
//   Sx style font - hl hr vt vb j v cf - cb fi fo vh.frac w
//                                              style (x: any one byte)
//   E - start stop style voice text...         event
// Anything else is kept as a comment. Fonts and styles are known by the slot
// they take in this file's name tables; slot 0 is always DEFAULT.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

using namespace std::string_view_literals;

constexpr size_t kFontSlots = 10;
constexpr size_t kStyleSlots = 40;
constexpr std::string_view kDefault = "DEFAULT";
constexpr int64_t kRes = 100;  // hundredths

constexpr std::string_view kBadNote = "\n# NEXT LINE WAS BAD; commented out:\n";
constexpr std::string_view kFontsFullNote = "\n# FONT TABLE FULL; commented out:\n";
constexpr std::string_view kStylesFullNote = "\n# STYLE TABLE FULL; commented out:\n";

// Formatted scanning by the C library's rules: white space in a pattern
// matches any amount of white space, a conversion skips leading white space,
// and the first mismatch ends the scan with the later fields left as they
// were. Numbers saturate at the int32 limits instead of overflowing.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  Scanner& blank() {
    if (ok_) i_ = skip_space(s_, i_);
    return *this;
  }
  Scanner& lit(char c) {
    if (ok_ && i_ < s_.size() && s_[i_] == c) ++i_;
    else ok_ = false;
    return *this;
  }
  Scanner& num(int32_t& v) {  // %d
    if (!ok_) return *this;
    const NumberScan n = scan_number(s_, i_);
    if (!n.digits) {
      ok_ = false;
      return *this;
    }
    v = saturate32(n.value);
    i_ = n.end;
    return *this;
  }
  Scanner& word(std::string& w) {  // %s
    blank();
    if (!ok_ || i_ >= s_.size()) {
      ok_ = false;
      return *this;
    }
    const size_t b = i_;
    i_ = skip_word(s_, i_);
    w.assign(s_, b, i_ - b);
    return *this;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool ok_ = true;
};

// The text from index `from` on; empty for a line too short to have it.
std::string_view rest(std::string_view s, size_t from) { return from < s.size() ? s.substr(from) : ""; }

// Colours 1 and 2 trade places.
int32_t swap_colour(int32_t c) { return c == 1 ? 2 : c == 2 ? 1 : c; }

// A fade count in frames of the output; short fades are dropped.
int64_t fade(int32_t count) { return count >= 4 ? int64_t{count} * 60 / 100 : 0; }

// The first slot below `used` holding `name` (case-blind), or -1.
int32_t find_slot(const std::vector<std::string>& table, int32_t used, std::string_view name) {
  for (int32_t k = 0; k < used; ++k)
    if (iequals(table[static_cast<size_t>(k)], name)) return k;
  return -1;
}

// A definition's slot: 0 for DEFAULT or a missing name, which define
// nothing; the next free one otherwise; -1 when the table is full.
int32_t take_slot(std::vector<std::string>& table, int32_t& used, const std::string& name) {
  if (name.empty() || iequals(name, kDefault)) return 0;
  if (static_cast<size_t>(used) >= table.size()) return -1;
  table[static_cast<size_t>(used)] = name;
  return used++;
}

void comment_line(std::string& tline, std::string_view lin) {
  tline += "# ";
  tline += lin;
  tline.push_back('\n');
}

}  // namespace

int16_t translate_ZEG(InStream& in, Output& out) {
  int16_t status = 0;
  try {
    std::vector<std::string> fontname(kFontSlots), stylename(kStyleSlots);
    fontname[0] = kDefault;
    stylename[0] = kDefault;
    int32_t fnum = 1, snum = 1;

    TimeValue start, stop;  // carried over from line to line
    TimeText start_text, stop_text;
    std::string lin, tline;
    std::string name, font, frac;  // the words of a font or style line
    std::string style, voice;      // words 5 and 6 of an event line

    while (qfgets(lin, kLineLimit, in)) {
      tstrip(lin);
      if (lin.empty()) continue;
      tline.clear();

      switch (to_upper(lin[0])) {
        case 'C': {
          int32_t n = 0, r = 0, g = 0, b = 0;
          Scanner(rest(lin, 1)).num(n).blank().lit('(').num(r).num(g).num(b).blank().lit(')');
          tline += "#Palette ";
          append_dec(tline, swap_colour(n));
          for (int32_t c : {r, g, b}) {
            tline.push_back(' ');
            append_dec(tline, c / 4);
          }
          tline += "\n\n";
          break;
        }

        case 'F': {
          name.clear();
          Scanner(rest(lin, 1)).word(name);
          const int32_t slot = take_slot(fontname, fnum, name);
          if (slot < 0) {
            tline += kFontsFullNote;
            comment_line(tline, lin);
            break;
          }
          tline += "# FIX THE FOLLOWING FONT ASSIGNMENT:\n#Font ";
          append_dec(tline, slot);
          tline.push_back(' ');
          tline += rest(lin, 2);
          tline += "\n\n";
          break;
        }

        case 'S': {
          // f[3] .. f[16]; f[15] is the whole part of "whole.frac".
          std::array<int32_t, 17> f{};
          name.clear();
          font.clear();
          frac.clear();
          Scanner sc(rest(lin, 2));
          sc.word(name).word(font);
          for (size_t k = 3; k <= 15; ++k) sc.num(f[k]);
          sc.lit('.').word(frac).num(f[16]);

          const int32_t slot = take_slot(stylename, snum, name);
          if (slot < 0) {
            tline += kStylesFullNote;
            comment_line(tline, lin);
            break;
          }
          const int32_t font_slot = std::max(find_slot(fontname, fnum, font), int32_t{0});
          const int64_t hl = int64_t{f[4]} * 100 / 640;
          const int64_t hr = int64_t{f[5]} * 100 / 640;
          const int64_t vt = int64_t{f[6]} * 400 / 480;
          const int64_t vb = (480 - int64_t{f[7]}) * 400 / 480;
          const char j = f[8] == 1 ? 'L' : f[8] == 4 ? 'R' : 'C';
          const char v = f[9] == 1 ? 'T' : f[9] == 3 ? 'M' : 'B';
          const int64_t fade_in = fade(f[13]);
          const int64_t fade_out = fade(f[14]);
          const int64_t vh = int64_t{f[15]} * 100 + atoi(std::string_view(frac).substr(0, 2));

          tline += "# ZeroG STYLE ";
          append_dec(tline, slot);
          tline += ": ";
          tline += rest(lin, 2);
          tline.push_back('\n');
          if (fade_in != 0 || fade_out != 0) {
            tline += "# Genlock events for this style: fade-in ";
            append_dec(tline, fade_in);
            tline += ", fade-out ";
            append_dec(tline, fade_out);
            tline.push_back('\n');
          }
          tline += "#D";
          append_dec(tline, slot);
          tline += " F";
          append_dec(tline, font_slot);
          tline += "HL";
          append_dec(tline, hl);
          tline += "HR";
          append_dec(tline, hr);
          tline += "J";
          tline.push_back(j);
          tline += "W";
          append_dec(tline, int64_t{f[16]} + 1);
          tline += "VT";
          append_dec(tline, vt);
          tline += "VB";
          append_dec(tline, vb);
          tline += "V";
          tline.push_back(v);
          tline += "VH";
          append_dec(tline, vh);
          tline += "CF";
          append_dec(tline, swap_colour(f[10]));
          tline += "CB";
          append_dec(tline, swap_colour(f[12]));
          tline.push_back(' ');
          tline += name;
          tline += "\n\n";
          break;
        }

        case 'E': {
          // Each step reaches the next word; a step that finds none makes
          // the line bad with the count of the words it had.
          int16_t code = 0;
          size_t pos = 0;
          for (int16_t words = 1; words <= 6 && code == 0; ++words) {
            pos = nextnonspc(lin, pos);
            if (pos >= lin.size()) {
              code = words;
              break;
            }
            const std::string_view here = std::string_view(lin).substr(pos);
            if (words == 2) {  // a malformed time prints what the parse left
              strtotime(here, start, kRes);
              timetostr(start, start_text, kRes);
            } else if (words == 3) {
              strtotime(here, stop, kRes);
              timetostr(stop, stop_text, kRes);
            } else if (words == 4) {
              style.clear();
              voice.clear();
              Scanner(here).word(style).word(voice);
            } else if (words == 6 && find_slot(stylename, snum, style) < 0) {
              code = 7;
            }
          }
          if (code != 0) {
            status = code;
            tline += kBadNote;
            comment_line(tline, lin);
            break;
          }
          tline += start_text.view();
          tline.push_back(' ');
          tline += stop_text.view();
          // View literals: no length count at run time on the busiest line kind.
          tline += " ["sv;
          tline += style;
          tline += "] {"sv;
          tline += voice;
          tline += "} "sv;
          tline += std::string_view(lin).substr(pos);
          tline.push_back('\n');
          break;
        }

        default:
          comment_line(tline, lin);
          break;
      }
      out.put(tline);
    }
  } catch (const std::bad_alloc&) {
    status = 100;
  }
  // The tables went with the scope above.
  if (status >= 100) out.console_only("Memory error!\n");
  return status;
}

}  // namespace quorvex
