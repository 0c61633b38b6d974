// TurboTitle (.tts) and Old TurboTitle (.tt) scripts:
//   start,stop,text
// with times as H:MM:SS.FF. A TurboTitle text starts with one word of its
// own, which goes into braces; an Old TurboTitle text has none.
//
// A stop time may run past the next event's start, so every converted line
// is held back by one line: when the next event starts before the held
// event's stop, the held stop is cut to that start before it is written.
// Comment lines are written at once, so they overtake the held line.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "readers/readers.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/bytemask.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr int64_t kRes = 100;  // hundredths

// Two ten-character times and their comma.
constexpr size_t kShortestBare = 21;

// Conversion turns the two commas into blanks and adds at most the braces
// and one blank; then comes the line end.
constexpr size_t kGrowth = 4;

// The first two commas of a line, npos where there is none. Two
// ten-character times and their commas end within the first 32 bytes, so
// one look at those finds both on most lines.
struct Commas {
  size_t first, second;
};

constexpr size_t kWindow = 32;

// Bit k set when byte k of the kWindow at p is a comma.
uint32_t comma_mask(const char* p) { return equal_mask(p, ',') | equal_mask(p + kMaskBytes, ',') << kMaskBytes; }

Commas find_commas(std::string_view s) {
  constexpr size_t npos = std::string_view::npos;
  if (s.size() < kWindow) {
    const size_t first = s.find(',');
    return {first, first == npos ? npos : s.find(',', first + 1)};
  }
  uint32_t m = comma_mask(s.data());
  const size_t first = m != 0 ? static_cast<size_t>(std::countr_zero(m)) : s.find(',', kWindow);
  if (first == npos) return {npos, npos};
  m &= m - 1;
  return {first, m != 0 ? static_cast<size_t>(std::countr_zero(m)) : s.find(',', std::max(first + 1, kWindow))};
}

// The usual front of an event line: two ten-character times "H:MM:SS.FF",
// each followed by its comma, and no comma before the second. Two blocks of
// sixteen bytes cover those 22; their digits and commas are checked at once,
// and the times are what strtotime makes of them.
constexpr size_t kFirstComma = 10, kSecondComma = 21;
constexpr size_t kUsualFront = kSecondComma + 1;
constexpr size_t kSecondBlock = kUsualFront - kMaskBytes;  // where the second block starts

constexpr uint32_t byte_bits(std::initializer_list<size_t> bytes, size_t from) {
  uint32_t bits = 0;
  for (const size_t k : bytes) bits |= uint32_t{1} << (k - from);
  return bits;
}
constexpr uint32_t kFirstDigits = byte_bits({0, 2, 3, 5, 6, 8, 9, 11, 13, 14}, 0);
constexpr uint32_t kSecondDigits = byte_bits({6, 8, 9, 11, 13, 14, 16, 17, 19, 20}, kSecondBlock);
constexpr uint32_t kFirstCommas = byte_bits({kFirstComma}, 0);
constexpr uint32_t kSecondCommas = byte_bits({kFirstComma, kSecondComma}, kSecondBlock);

bool usual_front(std::string_view s, TimeValue& start, TimeValue& stop) {
  if (s.size() < kUsualFront) return false;
  const char* const p = s.data();
  if (((digit_mask(p) ^ kFirstDigits) | (equal_mask(p, ',') ^ kFirstCommas) |
       (digit_mask(p + kSecondBlock) ^ kSecondDigits) | (equal_mask(p + kSecondBlock, ',') ^ kSecondCommas)) != 0)
    return false;
  // Bytes 0-7, 8-15 and 14-21, and the values of their digit pairs.
  const uint64_t a = detail::load8(p), b = detail::load8(p + 8), c = detail::load8(p + 14);
  const uint64_t pa = detail::digit_pairs(a), pb = detail::digit_pairs(b), pc = detail::digit_pairs(c);
  const auto at = [](uint64_t w, int k) { return static_cast<uint32_t>((w >> (8 * k)) & 0xFF); };
  start.sec = (at(a, 0) & 0x0F) * 3600u + at(pa, 2) * 60u + at(pa, 5);
  start.usec = at(pb, 0) * 10000u;
  stop.sec = (at(b, 3) & 0x0F) * 3600u + at(pb, 5) * 60u + at(pc, 2);
  stop.usec = at(pc, 5) * 10000u;
  return true;
}

// Where a time that strtotime accepted, starting with its first digit at
// `b`, ends: the fields and their three separators, then the fraction's
// blanks, sign and digits; at most the end of `field`, the text the time
// was typed in.
size_t time_end(std::string_view field, size_t b) {
  size_t i = b;
  for (int f = 0; f < 3 && i < field.size(); ++f) {
    while (i < field.size() && is_digit(field[i])) ++i;
    if (i < field.size()) ++i;  // the separator, whatever it is
  }
  i = skip_space(field, i);
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  while (i < field.size() && is_digit(field[i])) ++i;
  return i;
}

// Copies the n bytes at `src`, of which `readable` may be read, to `dst`,
// which has room for at least as many. A piece of at most `Block` bytes
// moves as one fixed block when there is room for it, which is cheaper than
// the library's cases for small lengths; the excess is overwritten by the
// pieces that follow, or lies past the line's end.
template <size_t Block>
void copy_piece(char* dst, const char* src, size_t readable, size_t n) {
  if (n <= Block && readable >= Block) std::memcpy(dst, src, Block);
  else std::memcpy(dst, src, n);
}

// The stop-time field inside a held line, as typed (blanks included): a
// correction replaces exactly the time typed there, whatever its width.
struct Field {
  size_t pos = 0;
  size_t len = 0;  // 0: nothing to correct (a blank line, no stop field)
};

// A correction makes a line longer by at most a printed time.
constexpr size_t kCut = sizeof(TimeText::data);

// The line held back. It is built straight in the output's room and handed
// over from there once the next line has been read, so that its bytes are
// copied once; only a comment, which goes out first, makes it move into a
// buffer of its own.
class HeldLine {
 public:
  // Takes the line of `size` bytes at `data` in the output's room, which
  // holds kCut bytes more.
  void hold(char* data, size_t size, Field stop) {
    data_ = data;
    size_ = size;
    stop_ = stop;
    place_ = Place::room;
  }

  // Cuts the stop to `start`, in place; a held line without a stop field
  // stays as it is.
  void cut(const TimeValue& start) {
    if (place_ == Place::none || stop_.len == 0) return;
    const std::string_view field(data_, stop_.pos + stop_.len);
    const size_t b = skip_space(field, stop_.pos);
    const size_t len = time_end(field, b) - b;
    TimeText tmp;
    const std::string_view with = timetostr(start, tmp, kRes);
    if (with.size() != len) {
      std::memmove(data_ + b + with.size(), data_ + b + len, size_ - b - len);
      size_ = size_ - len + with.size();
    }
    std::memcpy(data_ + b, with.data(), with.size());
  }

  // Makes way for a line written at once: the held line leaves the room.
  void keep(Output& out) {
    if (place_ != Place::room) return;
    if (kept_.size() < size_ + kCut) kept_.resize(size_ + kCut);
    std::memcpy(kept_.data(), data_, size_);
    out.commit(0);
    data_ = kept_.data();
    place_ = Place::kept;
  }

  void write(Output& out) {
    if (place_ == Place::room) out.commit(size_);
    else if (place_ == Place::kept) out.put({data_, size_});
    place_ = Place::none;
  }

 private:
  enum class Place { none, room, kept };
  Place place_ = Place::none;
  char* data_ = nullptr;
  size_t size_ = 0;
  Field stop_;
  std::string kept_;  // never shrinks: a line allocates only when it is the longest so far
};

}  // namespace

ReaderStatus translate_TTS(InStream& in, Output& out, TurboTitleKind kind) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  HeldLine held;
  TimeValue last_stop;  // stop of the last line converted with its text part
  TimeValue start, stop;
  int16_t bad = 0;

  while (qfgets(lin, spare, kLineLimit, in)) {
    const std::string_view s = tstrip(std::string_view(lin));
    size_t c1 = std::string_view::npos, c2 = std::string_view::npos;
    Field stop_field;

    if (!s.empty()) {
      if (!is_digit(s[0])) {
        held.keep(out);
        makecomment(s, out);
        continue;
      }

      // The two time fields go out as typed, their commas turned into
      // blanks. A line that ends inside one is bad when short, and otherwise
      // kept whole without a text part.
      if (usual_front(s, start, stop)) {
        c1 = kFirstComma;
        c2 = kSecondComma;
        stop_field = {c1 + 1, c2 - (c1 + 1)};
      } else {
        bool refused = strtotime(s, start, kRes) != 0;
        const Commas commas = refused ? Commas{std::string_view::npos, std::string_view::npos} : find_commas(s);
        c1 = commas.first;
        if (!refused && c1 != std::string_view::npos) {
          refused = strtotime(s.substr(c1 + 1), stop, kRes) != 0;
          if (!refused) {
            c2 = commas.second;
            stop_field = {c1 + 1, (c2 == std::string_view::npos ? s.size() : c2) - (c1 + 1)};
          }
        }
        if (!refused && c2 == std::string_view::npos && s.size() < kShortestBare) refused = true;
        if (refused) {
          if (bad < INT16_MAX) ++bad;
          held.keep(out);
          makecomment(s, out);
          continue;
        }
      }
      // An event with a text part cuts the held stop that runs past its start.
      if (c2 != std::string_view::npos && cmptime(start, last_stop) < 0) held.cut(start);
    }

    held.write(out);
    char* const t = out.room(s.size() + kGrowth + kCut);
    size_t n = 0;
    if (c2 == std::string_view::npos) {
      // No text part (or an empty line): passed on as it is. It corrects
      // nothing and leaves the remembered stop alone.
      std::memcpy(t, s.data(), s.size());
      if (c1 != std::string_view::npos) t[c1] = ' ';
      n = s.size();
    } else {
      copy_piece<32>(t, s.data(), s.size(), c2);
      t[c1] = ' ';
      t[c2] = ' ';
      t[c2 + 1] = '{';
      n = c2 + 2;
      size_t rest = c2 + 1;
      if (kind == TurboTitleKind::kTurboTitle) {
        const size_t word = skip_space(s, rest);
        rest = skip_word(s, word);
        copy_piece<8>(t + n, s.data() + word, s.size() - word, rest - word);
        n += rest - word;
        t[n++] = '}';
      } else {
        t[n++] = '}';
        t[n++] = ' ';
      }
      std::memcpy(t + n, s.data() + rest, s.size() - rest);
      n += s.size() - rest;
      last_stop = stop;
    }
    t[n++] = '\n';
    held.hold(t, n, stop_field);
  }

  held.write(out);
  return bad;
}

}  // namespace quorvex
