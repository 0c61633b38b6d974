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

#include "readers/readers.h"
#include "output/output.h"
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

char* put_head(char* dst, const std::array<int32_t, kTimeLines>& times) {
  char* p = put_time(dst, &times[0]);
  *p++ = ' ';
  p = put_time(p, &times[3]);
  return std::copy_n(" D ", 3, p);
}

// A record's lines are short: lines 1 to 10 are a few bytes each and
// usually lie in 64 bytes together, the five text lines in 128. One pass over
// the line ends of such a window finds them all, which costs less than as
// many line reads, each of which scans on its own and takes its own turns.
constexpr size_t kStep = 64;  // window bytes per word of line-end bits
constexpr size_t kShortWindow = kStep;
constexpr size_t kTextWindow = 2 * kStep;
constexpr int kShortLines = kUnusedLines + kTimeLines;

// When the next `count` lines lie whole in the first `window` bytes buffered
// (a multiple of kStep), with a byte behind the window (a CR's LF may be
// there) and no NUL in the steps looked at (a NUL cuts a line: the general
// path deals with it), passes over them as qfgets would and sets `lines` to
// their texts without the line ends, valid until the next read. Else reads
// nothing and returns false.
bool take_short_lines(InStream& in, std::string_view* lines, int count, size_t window) {
  const std::string_view avail = in.available();
  if (avail.size() <= window) return false;
  const char* const p = avail.data();
  size_t start = 0;  // of the next line
  int n = 0;
  uint64_t cr_before = 0;  // bit 0: the step before ended with a CR
  for (size_t base = 0; base < window; base += kStep) {
    uint64_t cr = 0, lf = 0;
    uint32_t nul = 0;
    for (size_t k = 0; k < kStep; k += kMaskBytes) {
      cr |= uint64_t{equal_mask(p + base + k, '\r')} << k;
      lf |= uint64_t{equal_mask(p + base + k, '\n')} << k;
      nul |= equal_mask(p + base + k, '\0');
    }
    if (nul != 0) return false;
    // One bit a line: a line ends at each CR and at each LF that does not
    // follow a CR (the LF of a CR LF is passed over with its CR).
    uint64_t ends = cr | (lf & ~(cr << 1 | cr_before));
    cr_before = cr >> 63;
    while (ends != 0) {
      const size_t end = base + static_cast<size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      lines[n++] = std::string_view(p + start, end - start);
      start = end + 1 + (p[end] == '\r' && p[end + 1] == '\n' ? 1 : 0);
      if (n == count) {
        in.consume(start);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

ReaderStatus translate_SB(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  std::array<int32_t, kTimeLines> times{};

  std::array<std::string_view, kShortLines> first;
  std::array<std::string_view, kTextLines> text;

  for (;;) {
    if (take_short_lines(in, first.data(), kShortLines, kShortWindow)) {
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

    // All five text lines at hand: the event line is built whole in the
    // output's room.
    if (take_short_lines(in, text.data(), kTextLines, kTextWindow)) {
      size_t size = kHeadText + 1;
      for (std::string_view& t : text) {
        t = tstrip(t);
        size += 1 + t.size();
      }
      char* const line = out.room(size);
      char* p = put_head(line, times);
      for (int i = 0; i < kTextLines; ++i) {
        if (text[i].empty()) continue;
        if (i > 0) *p++ = ' ';
        p = std::copy_n(text[i].data(), text[i].size(), p);
      }
      *p++ = '\n';
      out.commit(static_cast<size_t>(p - line));
      continue;
    }

    // The times come first, so the event line goes out piece by piece as
    // its text lines arrive, each straight from the input buffer into the
    // output's: nothing is gathered. The first text line goes out with the
    // times. A blank joins each non-empty text line to the one before it,
    // even when that one is empty. A record cut short still gives its
    // event, with the missing lines empty.
    bool ended = !qfgets(lin, spare, kLineLimit, in);
    std::string_view piece = ended ? std::string_view() : tstrip(std::string_view(lin));
    char* const head = out.room(kHeadText + piece.size());
    char* p = std::copy_n(piece.data(), piece.size(), put_head(head, times));
    out.commit(static_cast<size_t>(p - head));
    for (int i = 1; i < kTextLines && !ended; ++i) {
      if (!qfgets(lin, spare, kLineLimit, in)) {
        ended = true;
        break;
      }
      piece = tstrip(std::string_view(lin));
      if (piece.empty()) continue;
      char* const t = out.room(piece.size() + 1);
      *t = ' ';
      std::copy_n(piece.data(), piece.size(), t + 1);
      out.commit(piece.size() + 1);
    }
    *out.room(1) = '\n';
    out.commit(1);

    if (ended) return 1;
  }
}

}  // namespace quorvex
