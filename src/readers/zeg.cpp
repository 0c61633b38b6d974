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

// Writes the pieces one after the other straight into the output.
template <typename... Parts>
void put_parts(Output& out, Parts... parts) {
  const size_t n = (parts.size() + ...);
  char* p = out.room(n);
  ((std::char_traits<char>::copy(p, parts.data(), parts.size()), p += parts.size()), ...);
  out.commit(n);
}

// The word that starts at `from`, given where the next word starts.
std::string_view word_before(std::string_view s, size_t from, size_t next) {
  while (next > from && is_space(s[next - 1])) --next;
  return s.substr(from, next - from);
}

void comment_line(std::string& tline, std::string_view lin) {
  tline += "# "sv;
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
    // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
    std::string spare, tline;
    LineRef lin;
    std::string name, font, frac;  // the words of a font or style line

    while (qfgets(lin, spare, kLineLimit, in)) {
      // A view of the trimmed line: nothing moves when it has leading blanks.
      const std::string_view line = tstrip(std::string_view(lin));
      if (line.empty()) continue;
      const char kind = to_upper(line[0]);
      // A good event line goes straight into the output (see put_parts);
      // every other output is built in `tline` from empty.
      if (kind != 'E') tline.clear();

      switch (kind) {
        case 'C': {
          int32_t n = 0, r = 0, g = 0, b = 0;
          Scanner(rest(line, 1)).num(n).blank().lit('(').num(r).num(g).num(b).blank().lit(')');
          tline += "#Palette "sv;
          append_dec(tline, swap_colour(n));
          for (int32_t c : {r, g, b}) {
            tline.push_back(' ');
            append_dec(tline, c / 4);
          }
          tline += "\n\n"sv;
          break;
        }

        case 'F': {
          name.clear();
          Scanner(rest(line, 1)).word(name);
          const int32_t slot = take_slot(fontname, fnum, name);
          if (slot < 0) {
            tline += kFontsFullNote;
            comment_line(tline, line);
            break;
          }
          tline += "# FIX THE FOLLOWING FONT ASSIGNMENT:\n#Font "sv;
          append_dec(tline, slot);
          tline.push_back(' ');
          tline += rest(line, 2);
          tline += "\n\n"sv;
          break;
        }

        case 'S': {
          // f[3] .. f[16]; f[15] is the whole part of "whole.frac".
          std::array<int32_t, 17> f{};
          name.clear();
          font.clear();
          frac.clear();
          Scanner sc(rest(line, 2));
          sc.word(name).word(font);
          for (size_t k = 3; k <= 15; ++k) sc.num(f[k]);
          sc.lit('.').word(frac).num(f[16]);

          const int32_t slot = take_slot(stylename, snum, name);
          if (slot < 0) {
            tline += kStylesFullNote;
            comment_line(tline, line);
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

          tline += "# ZeroG STYLE "sv;
          append_dec(tline, slot);
          tline += ": "sv;
          tline += rest(line, 2);
          tline.push_back('\n');
          if (fade_in != 0 || fade_out != 0) {
            tline += "# Genlock events for this style: fade-in "sv;
            append_dec(tline, fade_in);
            tline += ", fade-out "sv;
            append_dec(tline, fade_out);
            tline.push_back('\n');
          }
          tline += "#D"sv;
          append_dec(tline, slot);
          tline += " F"sv;
          append_dec(tline, font_slot);
          tline += "HL"sv;
          append_dec(tline, hl);
          tline += "HR"sv;
          append_dec(tline, hr);
          tline += "J"sv;
          tline.push_back(j);
          tline += "W"sv;
          append_dec(tline, int64_t{f[16]} + 1);
          tline += "VT"sv;
          append_dec(tline, vt);
          tline += "VB"sv;
          append_dec(tline, vb);
          tline += "V"sv;
          tline.push_back(v);
          tline += "VH"sv;
          append_dec(tline, vh);
          tline += "CF"sv;
          append_dec(tline, swap_colour(f[10]));
          tline += "CB"sv;
          append_dec(tline, swap_colour(f[12]));
          tline.push_back(' ');
          tline += name;
          tline += "\n\n"sv;
          break;
        }

        case 'E': {
          // at[k]: where word k starts. Each step reaches the next word; a
          // step that finds none makes the line bad with the count of the
          // words it had.
          std::array<size_t, 8> at{};
          int16_t code = 0;
          for (int16_t words = 1; words <= 6; ++words) {
            const size_t next = nextnonspc(line, at[static_cast<size_t>(words)]);
            if (next >= line.size()) {
              code = words;
              break;
            }
            at[static_cast<size_t>(words) + 1] = next;
            if (words == 2) {  // a malformed time prints what the parse left
              strtotime(line.substr(next), start, kRes);
              timetostr(start, start_text, kRes);
            } else if (words == 3) {
              strtotime(line.substr(next), stop, kRes);
              timetostr(stop, stop_text, kRes);
            }
          }
          // Words 5 and 6 are not scanned again: each ends at the last byte
          // that is not white space before the next word.
          std::string_view style, voice;
          if (code == 0) {
            style = word_before(line, at[5], at[6]);
            voice = word_before(line, at[6], at[7]);
            if (find_slot(stylename, snum, style) < 0) code = 7;
          }
          if (code != 0) {
            status = code;
            tline.assign(kBadNote);
            comment_line(tline, line);
            break;
          }
          put_parts(out, start_text.view(), " "sv, stop_text.view(), " ["sv, style, "] {"sv, voice, "} "sv,
                    line.substr(at[7]), "\n"sv);
          continue;
        }

        default:
          comment_line(tline, line);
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
