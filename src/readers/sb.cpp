// Subtitle (.sb) scripts: records of exactly fifteen lines, read by position
// alone. Lines 1-4 are unused, lines 5-10 hold start and stop hours, minutes
// and seconds, lines 11-15 five text lines. Each record becomes one event
// line; the times are written back as read, with hundredths "00".
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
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

}  // namespace

int16_t translate_SB(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  std::array<int32_t, kTimeLines> times{};

  for (;;) {
    if (!qfgets(lin, spare, kLineLimit, in)) return 0;
    for (int i = 1; i < kUnusedLines; ++i)
      if (!qfgets(lin, spare, kLineLimit, in)) return 1;
    for (int32_t& t : times) {
      if (!qfgets(lin, spare, kLineLimit, in)) return 1;
      t = saturate32(scan_number(lin).value);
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
