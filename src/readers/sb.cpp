// Subtitle (.sb) scripts: records of exactly fifteen lines, read by position
// alone. Lines 1-4 are unused, lines 5-10 hold start and stop hours, minutes
// and seconds, lines 11-15 five text lines. Each record becomes one event
// line; the times are written back as read, with hundredths "00".
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/bytemask.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr int kUnusedLines = 4;
constexpr int kTimeLines = 6;  // start h, m, s, stop h, m, s
constexpr int kTextLines = 5;

// "H:MM:SS.00", each field as read: no carrying, no range check.
char* put_time(char* dst, const int32_t* hms) { return put_clock(dst, hms[0], hms[1], hms[2], 0); }

// Room for an event line's times: two clocks, a blank and " D ".
constexpr size_t kHeadText = 2 * kClockText + 4;

// Lines 1 to 10 of a record are a few bytes each, so that all ten
// usually lie in a window of 64 bytes, where one pass over the window's line
// ends finds them all: cheaper than ten line reads, each of which scans on
// its own and takes its own turns.
constexpr size_t kWindow = 4 * kMaskBytes;
constexpr int kShortLines = kUnusedLines + kTimeLines;

// When the next `count` lines lie whole in the first kWindow bytes buffered,
// with a byte behind the window (a CR's LF may be there) and no NUL (which
// would cut a line), passes over them as qfgets would and sets `lines` to
// their texts without the line ends. Else reads nothing and returns false.
bool take_short_lines(InStream& in, std::string_view* lines, int count) {
  const std::string_view avail = in.available();
  if (avail.size() <= kWindow) return false;
  const char* const p = avail.data();
  // Bit k: byte k is a line end or NUL candidate (CR, LF and NUL are all
  // below 14).
  uint64_t ends = 0;
  for (size_t k = 0; k < kWindow; k += kMaskBytes) ends |= uint64_t{at_most_mask(p + k, '\r')} << k;
  size_t start = 0;
  for (int n = 0; n < count;) {
    if (ends == 0) return false;
    size_t i = static_cast<size_t>(std::countr_zero(ends));
    ends &= ends - 1;
    if (p[i] == '\0') return false;
    if (p[i] != '\n' && p[i] != '\r') continue;  // other control bytes belong to the line
    lines[n++] = std::string_view(p + start, i - start);
    if (p[i] == '\r' && p[i + 1] == '\n') {
      ++i;
      ends &= ends - 1;  // the LF's own bit, next in order (none past the window)
    }
    start = i + 1;
  }
  in.consume(start);
  return true;
}

}  // namespace

int16_t translate_SB(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  std::array<int32_t, kTimeLines> times{};

  std::array<std::string_view, kShortLines> first;

  for (;;) {
    if (take_short_lines(in, first.data(), kShortLines)) {
      for (int i = 0; i < kTimeLines; ++i) times[i] = saturate32(scan_number(first[kUnusedLines + i]).value);
    } else {
      if (!qfgets(lin, spare, kLineLimit, in)) return 0;
      for (int i = 1; i < kUnusedLines; ++i)
        if (!qfgets(lin, spare, kLineLimit, in)) return 1;
      for (int32_t& t : times) {
        if (!qfgets(lin, spare, kLineLimit, in)) return 1;
        t = saturate32(scan_number(lin).value);
      }
    }

    // The times come first, so the event line goes out piece by piece as
    // its text lines arrive, each straight from the input buffer into the
    // output's: nothing is gathered. The first text line goes out with the
    // times. A blank joins each non-empty text line to the one before it,
    // even when that one is empty. A record cut short still gives its
    // event, with the missing lines empty.
    bool ended = !qfgets(lin, spare, kLineLimit, in);
    std::string_view text = ended ? std::string_view() : tstrip(std::string_view(lin));
    char* const head = out.room(kHeadText + text.size());
    char* p = put_time(head, &times[0]);
    *p++ = ' ';
    p = put_time(p, &times[3]);
    p = std::copy_n(" D ", 3, p);
    p = std::copy_n(text.data(), text.size(), p);
    out.commit(static_cast<size_t>(p - head));
    for (int i = 1; i < kTextLines && !ended; ++i) {
      if (!qfgets(lin, spare, kLineLimit, in)) {
        ended = true;
        break;
      }
      text = tstrip(std::string_view(lin));
      if (text.empty()) continue;
      char* const t = out.room(text.size() + 1);
      *t = ' ';
      std::copy_n(text.data(), text.size(), t + 1);
      out.commit(text.size() + 1);
    }
    *out.room(1) = '\n';
    out.commit(1);

    if (ended) return 1;
  }
}

}  // namespace quorvex
