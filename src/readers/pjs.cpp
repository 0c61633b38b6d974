// Phoenix Japanimation Society (.pjs) and generic timed (.tim) scripts:
//   start,stop,"text"
// with both times counted in tenths of a second. Each timed line becomes one
// event line at once; other lines become comments, empty lines vanish.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "readers/readers.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/bytemask.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

// Clocks below ten hours, "H:MM:SS.FF", written from whole seconds and the
// tenths digit. Script times mostly move on a few seconds a line, so a clock
// takes its hours and minutes from the last clock written while it stays in
// that clock's minute; only a clock that leaves it divides them out anew.
class Clocks {
 public:
  static constexpr uint32_t kLimit = 36000;  // seconds: ten hours

  // `tenth` is the digit's character. Ten hours or more go the general way.
  char* put(char* p, uint32_t seconds, char tenth) {
    uint32_t into = seconds - minute_;
    if (into >= 60) {
      if (seconds >= kLimit) return quorvex::put_tenths(p, int64_t{seconds} * 10 + (tenth - '0'));
      into = enter(seconds);
    }
    std::memcpy(p, text_, sizeof text_);
    detail::put2(p + 5, into);
    p[8] = tenth;
    p[9] = '0';
    return p + 10;
  }
  // Any count of tenths, as put_tenths writes it.
  char* put_tenths(char* p, int64_t tenths) {
    if (static_cast<uint64_t>(tenths) >= 10 * kLimit) return quorvex::put_tenths(p, tenths);
    const auto t = static_cast<uint32_t>(tenths);
    return put(p, t / 10, static_cast<char>('0' + t % 10));
  }

 private:
  uint32_t enter(uint32_t seconds) {
    const uint32_t minutes = seconds / 60;
    minute_ = minutes * 60;
    text_[0] = static_cast<char>('0' + minutes / 60);
    detail::put2(text_ + 2, minutes % 60);
    return seconds - minute_;
  }

  uint32_t minute_ = 0;                                   // its first second
  char text_[8] = {'0', ':', '0', '0', ':', '0', '0', '.'};  // "H:MM:SS." of the minute
};

// The usual start of an event line, "start,stop,\"" with two to seven
// digits in the start and two to six in the stop, read in one step: two
// eight-byte words hold both numbers and the bytes after them. Each number
// splits into its whole seconds and its last digit, the tenths.
struct Prefix {
  uint32_t start, stop;         // whole seconds
  char start_tenth, stop_tenth;  // the last digits
  size_t open;                   // index of the opening quote
};

constexpr size_t kPrefixBytes = 16;  // both words lie within the line

// The value of the first `n` digits (1 to 7) of the word `w`.
uint32_t leading_digits(uint64_t w, int n) { return detail::digits8((w & (0x0F * detail::kOnes)) << (64 - 8 * n)); }

bool usual_prefix(std::string_view line, Prefix& prefix) {
  if (line.size() < kPrefixBytes) return false;
  const char* const p = line.data();
  // Bit k set where byte k is not a digit (and in the bits past the block).
  const uint32_t stops = ~digit_mask(p);
  const int k1 = std::countr_zero(stops);  // the start's digits
  if (k1 < 2 || k1 > 7 || p[k1] != ',') return false;
  const char* const second = p + k1 + 1;
  const int k2 = std::countr_zero(stops >> (k1 + 1));  // the stop's digits
  if (k2 < 2 || k2 > 6 || second[k2] != ',' || second[k2 + 1] != '"') return false;
  prefix = {leading_digits(detail::load8(p), k1 - 1), leading_digits(detail::load8(second), k2 - 1), p[k1 - 1],
            second[k2 - 1], static_cast<size_t>(k1 + 1 + k2 + 1)};
  return true;
}

}  // namespace

ReaderStatus translate_PJS(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  Clocks clocks;
  while (qfgets(lin, spare, kLineLimit, in)) {
    // The line is trimmed as a view; its text is marked in place in `lin`.
    const std::string_view line = tstrip(std::string_view(lin));
    if (line.empty()) continue;
    if (!is_digit(line[0])) {
      makecomment(line, out);
      continue;
    }

    // The event line is written straight into the output. Room: two clocks,
    // a blank, " D ", the text (at most the line) and the line end.
    const size_t room = 2 * kClockText + 5 + line.size();
    char* t;
    char* p;
    size_t open;
    Prefix prefix;
    if (usual_prefix(line, prefix)) {
      t = out.room(room);
      p = clocks.put(t, prefix.start, prefix.start_tenth);
      *p++ = ' ';
      p = clocks.put(p, prefix.stop, prefix.stop_tenth);
      open = prefix.open;
    } else {
      // "start,stop": a stop value that does not scan takes the start value.
      const NumberScan first = scan_number(line, 0);
      const int64_t start = saturate32(first.value);
      int64_t stop = start;
      size_t scanned = first.end;  // the bytes before it (a digit at least) hold no quote
      if (first.end < line.size() && line[first.end] == ',') {
        const NumberScan s = scan_number(line, first.end + 1);
        if (s.digits) {
          stop = saturate32(s.value);
          scanned = s.end;
        }
      }

      // The text runs from the first double quote to the last; a line without
      // one has no text to take and is kept whole as a comment. The opening
      // quote usually follows the stop value's comma.
      open = scanned + 1;
      if (open >= line.size() || line[open] != '"' || line[scanned] == '"') open = line.find('"', scanned);
      if (open == std::string_view::npos) {
        makecomment(line, out);
        continue;
      }
      t = out.room(room);
      p = clocks.put_tenths(t, start);
      *p++ = ' ';
      p = clocks.put_tenths(p, stop);
    }
    // The closing quote is mostly the line's last byte.
    const size_t close = line.back() == '"' ? line.size() - 1 : line.rfind('"');
    char* const from = lin.data() + (line.data() - lin.data());  // `line`, writable
    char* const begin = from + open + 1;
    char* const end = from + (close == open ? line.size() : close);
    // Blanks before the closing quote would vanish in the output: mark them.
    for (char* k = end; k > begin && is_space(k[-1]); --k) k[-1] = '~';
    const std::string_view text(begin, static_cast<size_t>(end - begin));

    *p++ = ' ';
    if (!text.empty() && (is_alpha(text[0]) || text[0] == '[')) {
      *p++ = 'D';
      *p++ = ' ';
    }
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\n';
    out.commit(static_cast<size_t>(p - t));
  }
  return 0;
}

}  // namespace quorvex
