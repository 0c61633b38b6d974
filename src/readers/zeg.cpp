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
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "readers/readers.h"
#include "output/output.h"
#include "util/bytemask.h"
#include "util/instream.h"
#include "util/lines.h"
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

// Whether two bytes can be equal once ASCII letters are lower case: they
// are equal or differ in the case bit alone.
constexpr bool may_match(char a, char b) { return ((a ^ b) & ~0x20) == 0; }

// The first slot below `used` holding `name` (case-blind), or -1. A name
// that differs in length or in its first or last byte is passed over
// without the full comparison.
int32_t find_slot(const std::vector<std::string>& table, int32_t used, std::string_view name) {
  const size_t n = name.size();
  for (int32_t k = 0; k < used; ++k) {
    const std::string& t = table[static_cast<size_t>(k)];
    if (t.size() != n) continue;
    if (n != 0 && (!may_match(t[0], name[0]) || !may_match(t[n - 1], name[n - 1]))) continue;
    if (iequals(t, name)) return k;
  }
  return -1;
}

// Style names of up to eight bytes as they were typed, eight bytes to a
// word (the first byte lowest), each at a place given by its bytes. An event
// line nearly always names its style the way the style line did: one
// comparison finds it. A name whose place is taken is not kept; the
// case-blind search finds it.
class TypedNames {
 public:
  void add(std::string_view name) {
    if (name.empty() || name.size() > 8) return;
    uint64_t bytes = 0;
    for (size_t i = 0; i < name.size(); ++i) bytes |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    Key& key = keys_[place(bytes)];
    if (key.size == 0) key = Key{bytes, name.size()};
  }
  // Whether `name`, followed by at least seven more readable bytes, was
  // added byte for byte. False can be wrong.
  bool has(std::string_view name) const {
    const size_t n = name.size();
    if (n == 0 || n > 8) return false;
    const uint64_t bytes = detail::load8(name.data()) & (~uint64_t{0} >> (64 - 8 * n));
    const Key& key = keys_[place(bytes)];
    return key.bytes == bytes && key.size == n;
  }

 private:
  struct Key {
    uint64_t bytes = 0;
    size_t size = 0;  // 0: a free place
  };
  static constexpr int kPlaceBits = 6;
  static size_t place(uint64_t bytes) { return static_cast<size_t>((bytes * 0x9E3779B97F4A7C15u) >> (64 - kPlaceBits)); }
  std::array<Key, size_t{1} << kPlaceBits> keys_{};
};

// A definition's slot: 0 for DEFAULT or a missing name, which define
// nothing; the next free one otherwise; -1 when the table is full.
int32_t take_slot(std::vector<std::string>& table, int32_t& used, const std::string& name) {
  if (name.empty() || iequals(name, kDefault)) return 0;
  if (static_cast<size_t>(used) >= table.size()) return -1;
  table[static_cast<size_t>(used)] = name;
  return used++;
}

// A start or stop time, carried over from line to line: a time that does
// not parse prints what its parse left of the one before. A typed time that
// prints back unchanged is kept as its text, and its value is worked out
// only when a later parse starts from it.
class CarriedTime {
 public:
  // Reads the time at the start of `t`, the rest of the line from the word.
  void read(std::string_view t) {
    if (prints_as_typed(t)) {
      std::memcpy(text_.data, t.data(), 10);
      text_.size = 10;
      pending_ = true;
      return;
    }
    if (pending_) {
      strtotime(text_.view(), value_, kRes);
      pending_ = false;
    }
    strtotime(t, value_, kRes);
    timetostr(value_, text_, kRes);
  }
  // What timetostr prints for the value; room for 16 bytes to be read.
  const char* data() const { return text_.data; }
  size_t size() const { return text_.size; }

 private:
  TimeValue value_;
  TimeText text_;
  bool pending_ = false;  // value_ is behind text_
};

// Where the first seven words of an event line start (word 1, the keyword,
// at 0), how many words follow the first (up to six), and where words 5
// and 6 end when all seven are there.
// Set by map_event_words or walk_event_words (no zeroing on every line).
struct EventWords {
  std::array<size_t, 8> at;
  int found;
  size_t style_end, voice_end;
};

// The words from a map of the first `width` bytes of `s`: one bit a byte
// in `blank` for a blank, in `low` for any byte up to ' '. False when the
// first seven words are not all there and the map does not cover the line.
[[gnu::always_inline]] inline bool words_from_map(std::string_view s, uint64_t blank, uint64_t low, size_t width,
                                                  EventWords& w) {
  // Other control bytes are rare; only some of them are white space.
  for (uint64_t other = low & ~blank; other != 0; other &= other - 1) {
    const int k = std::countr_zero(other);
    if (is_space(s[static_cast<size_t>(k)])) blank |= uint64_t{1} << k;
  }
  // Bit 63 stays set as the end mark: no count meets an empty word, and a
  // word found at 63 counts as none.
  constexpr uint64_t kEnd = uint64_t{1} << 63;
  width = std::min<size_t>(width, 63);
  uint64_t starts = (blank << 1 & ~blank & ((uint64_t{1} << width) - 1)) | kEnd;
  for (size_t k = 2; k <= 7; ++k) {
    w.at[k] = static_cast<size_t>(std::countr_zero(starts));
    starts &= starts - 1;
  }
  w.found = 6;
  if (w.at[7] < width) {
    // A blank lies between each of these words and the next.
    w.style_end = w.at[5] + static_cast<size_t>(std::countr_zero((blank >> w.at[5]) | kEnd));
    w.voice_end = w.at[6] + static_cast<size_t>(std::countr_zero((blank >> w.at[6]) | kEnd));
    return true;
  }
  if (width < s.size()) return false;
  w.found = 0;
  while (w.at[static_cast<size_t>(w.found) + 2] < width) ++w.found;
  return true;
}

// The words of a line of 16 bytes or more, found without a loop from a map
// of its first 48 bytes, or 63 where the seven words reach further. False
// for a shorter line, or a longer one whose words go beyond that.
[[gnu::always_inline]] inline bool map_event_words(std::string_view s, EventWords& w) {
  const size_t n = s.size();
  if (n < kMaskBytes) return false;
  uint64_t blank = 0, low = 0;
  // The block of bytes from `off`, read at `from`: the last 16 bytes for a
  // block that would pass the end, its bytes before `off` shifted out.
  const auto block = [&](size_t off, size_t from) {
    const size_t drop = off - from;
    blank |= (uint64_t{equal_mask(s.data() + from, ' ')} >> drop) << off;
    low |= (uint64_t{at_most_mask(s.data() + from, ' ')} >> drop) << off;
  };
  const auto clamped = [n](size_t off) { return std::min(off, n - kMaskBytes); };
  block(0, 0);
  if (n >= 48) {
    block(16, 16);
    block(32, 32);
    if (words_from_map(s, blank, low, 48, w)) return true;
  } else {
    block(16, clamped(16));
    block(32, clamped(32));
    return words_from_map(s, blank, low, n, w);
  }
  block(48, clamped(48));
  return words_from_map(s, blank, low, std::min<size_t>(n, 64), w);
}

// The blanks and control bytes of the first 64 bytes of an event line, as
// in words_from_map: bit k for byte k of the line.
struct LineMap {
  uint64_t blank, low;
};

constexpr size_t kMappedBytes = 4 * kMaskBytes;

// Reads the next line in place, as qfgets does (util/lines.h), where it is
// an event line that lies whole in the input buffer with 64 bytes there,
// trimmed as tstrip would trim it. The blocks that find its end map its
// first 64 bytes on the way, so its words are found without reading them
// again. False, with the stream as it was, for any other line.
[[gnu::always_inline]] inline bool read_event_line(InStream& in, LineRef& lin, LineMap& map) {
  const std::string_view avail = in.available();
  const size_t n = std::min(avail.size(), static_cast<size_t>(kLineLimit));
  if (n < kMappedBytes) return false;
  char* const p = in.writable_data();
  if (to_upper(p[0]) != 'E') return false;
  uint64_t blank = 0, low = 0;
  for (size_t off = 0; off < kMappedBytes; off += kMaskBytes) {
    blank |= uint64_t{equal_mask(p + off, ' ')} << off;
    low |= uint64_t{at_most_mask(p + off, ' ')} << off;
  }
  // The line end is a low byte but no blank, as are the rare other control bytes.
  size_t end = kMappedBytes;
  for (uint64_t stops = low & ~blank; stops != 0; stops &= stops - 1) {
    const auto k = static_cast<size_t>(std::countr_zero(stops));
    if (detail::is_stop(p[k])) {
      end = k;
      break;
    }
  }
  if (end == kMappedBytes) end += detail::find_stop(p + kMappedBytes, n - kMappedBytes);
  if (!take_line_at(lin, in, end, n)) return false;
  // The keyword starts the line: only its end may have blanks to trim.
  size_t size = end;
  while (is_space(p[size - 1])) --size;
  lin = LineRef(p, size);
  map = LineMap{blank, low};
  return true;
}

// The same words for any line, a word at a time.
void walk_event_words(std::string_view s, EventWords& w) {
  w = EventWords{};
  for (size_t k = 1; k <= 6; ++k) {
    const size_t next = nextnonspc(s, w.at[k]);
    if (next >= s.size()) return;
    w.at[k + 1] = next;
    ++w.found;
  }
  w.style_end = skip_word(s, w.at[5]);
  w.voice_end = skip_word(s, w.at[6]);
}

// Copies n bytes, 16 at a time where 16 can be read at `from`; `to` has
// room for n rounded up to 16.
char* put_piece(char* to, const char* from, size_t n, bool sixteen_readable) {
  if (n <= 16 && sixteen_readable) std::memcpy(to, from, 16);
  else std::memcpy(to, from, n);
  return to + n;
}

// The bytes of `s` from index `from` up to index `to`, both within it.
constexpr std::string_view span(std::string_view s, size_t from, size_t to) { return {s.data() + from, to - from}; }

// Writes the converted event line, "start stop [style] {voice} text\n",
// straight into the output and returns 0; or returns the code of a bad line
// (1 to 7) and writes nothing. Inline: it runs for nearly every line.
[[gnu::always_inline]] inline int16_t put_event(std::string_view line, CarriedTime& start, CarriedTime& stop,
                                                const TypedNames& typed_styles,
                                                const std::vector<std::string>& stylename, int32_t snum,
                                                const LineMap* map, Output& out) {
  EventWords w;
  if (map != nullptr) {
    // Only the map's bits for the line's own bytes count.
    const uint64_t own = line.size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << line.size()) - 1;
    if (!words_from_map(line, map->blank & own, map->low & own, line.size(), w)) walk_event_words(line, w);
  } else if (!map_event_words(line, w)) {
    walk_event_words(line, w);
  }
  // A malformed time prints what the parse left.
  if (w.found >= 2) start.read(span(line, w.at[3], line.size()));
  if (w.found >= 3) stop.read(span(line, w.at[4], line.size()));
  // Fewer than seven words make the line bad with the count of those there.
  if (w.found < 6) return static_cast<int16_t>(w.found + 1);
  const std::string_view style = span(line, w.at[5], w.style_end);
  const std::string_view voice = span(line, w.at[6], w.voice_end);
  const std::string_view text = span(line, w.at[7], line.size());
  const bool typed = line.size() - w.at[5] >= 8 && typed_styles.has(style);
  if (!typed && find_slot(stylename, snum, style) < 0) return 7;

  // Short pieces go 16 bytes at a time, so the room has 16 to spare.
  const size_t n = start.size() + stop.size() + style.size() + voice.size() + text.size() + 9;
  const char* const line_end = line.data() + line.size();
  char* p = out.room(n + 16);
  p = put_piece(p, start.data(), start.size(), true);
  *p++ = ' ';
  p = put_piece(p, stop.data(), stop.size(), true);
  std::memcpy(p, " [", 2);
  p = put_piece(p + 2, style.data(), style.size(), line_end - style.data() >= 16);
  std::memcpy(p, "] {", 3);
  p = put_piece(p + 3, voice.data(), voice.size(), line_end - voice.data() >= 16);
  std::memcpy(p, "} ", 2);
  p = put_piece(p + 2, text.data(), text.size(), line_end - text.data() >= 16);
  *p = '\n';
  out.commit(n);
  return 0;
}

void comment_line(std::string& tline, std::string_view lin) {
  tline += "# "sv;
  tline += lin;
  tline.push_back('\n');
}

}  // namespace

ReaderStatus translate_ZEG(InStream& in, Output& out) {
  int16_t status = 0;
  try {
    std::vector<std::string> fontname(kFontSlots), stylename(kStyleSlots);
    fontname[0] = kDefault;
    stylename[0] = kDefault;
    int32_t fnum = 1, snum = 1;
    TypedNames typed_styles;
    typed_styles.add(kDefault);

    CarriedTime start, stop;
    // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
    std::string spare, tline;
    LineRef lin;
    LineMap map{};
    std::string name, font, frac;  // the words of a font or style line

    while (true) {
      std::string_view line;
      const LineMap* line_map = nullptr;  // for an event line read with its map
      if (read_event_line(in, lin, map)) {
        line = lin;
        line_map = &map;
      } else {
        if (!qfgets(lin, spare, kLineLimit, in)) break;
        // A view of the trimmed line: nothing moves when it has leading blanks.
        line = tstrip(std::string_view(lin));
        if (line.empty()) continue;
      }
      const char kind = to_upper(line[0]);
      // A good event line goes straight into the output (see put_piece);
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
          if (slot > 0) typed_styles.add(name);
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
          const int16_t code = put_event(line, start, stop, typed_styles, stylename, snum, line_map, out);
          if (code == 0) continue;
          status = code;
          tline.assign(kBadNote);
          comment_line(tline, line);
          break;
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
