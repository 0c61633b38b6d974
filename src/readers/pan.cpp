// Panimator (.pan) scripts: command lines beginning with "/" between text
// lines. A "/d seconds hundredths" line is a time mark; the text lines
// between two marks become one event from the first mark to the second. A
// "/c" line makes the next "/d" line close nothing, so the text runs on.
// Everything else, and all text outside two marks, is dropped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "readers/readers.h"
#include "output/output.h"
#include "util/instream.h"
#include "output/roomtext.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr char kCommand = '/';
constexpr char kMark = 'd';      // "/d": a time mark
constexpr char kContinue = 'c';  // "/c": the next mark closes nothing
constexpr char kNone = '\0';     // after a text line or a bare "/"

struct Mark {
  int32_t sec = 0;
  int32_t hund = 0;
};

// The event text is gathered straight into the output's room (RoomText),
// behind the usual "H:MM:SS.FF H:MM:SS.FF D " head.
constexpr size_t kShortClock = 10;  // "H:MM:SS.FF"
using EventText = RoomText<2 * kShortClock + 4, 2 * kClockText + 4>;

bool is_mark_line(std::string_view lin) { return lin.size() >= 2 && lin[0] == kCommand && lin[1] == kMark; }

char command_of(std::string_view lin) { return lin.size() >= 2 ? lin[1] : kNone; }

// Where the number after `pos` starts: marks mostly hold one blank before
// each number.
size_t number_at(std::string_view lin, size_t pos) {
  if (pos + 1 < lin.size() && lin[pos] == ' ' && !is_space(lin[pos + 1])) return pos + 1;
  return skip_space(lin, pos);
}

// "/d 12 50": the seconds are the first word after "/d" (it may follow the
// "d" directly), the hundredths are read from the white space that ends that
// word. A line that ends with its first word ("/d 12") has hundredths 0.
// Each number is scanned from a view that starts at its first byte, past the
// white space before it.
Mark read_any_mark(std::string_view lin) {
  Mark m;
  const size_t at = number_at(lin, 2);
  const std::string_view from_sec(lin.data() + at, lin.size() - at);
  const NumberScan sec = scan_number(from_sec);
  m.sec = saturate32(sec.value);
  // Digits never hold white space: the word goes on from the last of them.
  size_t end = sec.end;
  if (end < from_sec.size() && !is_space(from_sec[end])) end = skip_word(from_sec, end);
  const size_t pos = number_at(from_sec, end);
  if (pos < from_sec.size())
    m.hund = saturate32(scan_number(std::string_view(from_sec.data() + pos, from_sec.size() - pos)).value);
  return m;
}

// The end of a run of one to nine digits at `pos`, its value in `value`;
// npos for no digit there or a longer run. Nine digits cannot overflow.
[[gnu::always_inline]] inline size_t short_digits(std::string_view lin, size_t pos, uint32_t& value) {
  const size_t stop = std::min(lin.size(), pos + 9);
  uint32_t v = 0;
  size_t i = pos;
  for (; i < stop; ++i) {
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(lin[i])) - '0';
    if (digit > 9) break;
    v = v * 10 + digit;
  }
  if (i == pos || (i < lin.size() && is_digit(lin[i]))) return std::string_view::npos;
  value = v;
  return i;
}

// Nearly every mark has the shape "/d 12 50", one blank before each of two
// short numbers: read in one pass, without the general scans (which give the
// same numbers for it). Every mark line passes here, so it is built into the loop.
[[gnu::always_inline]] inline Mark read_mark(std::string_view lin) {
  uint32_t sec = 0, hund = 0;
  if (lin.size() > 3 && lin[2] == ' ') {
    if (const size_t end = short_digits(lin, 3, sec);
        end != std::string_view::npos && end + 1 < lin.size() && lin[end] == ' ' &&
        short_digits(lin, end + 1, hund) != std::string_view::npos)
      return {static_cast<int32_t>(sec), static_cast<int32_t>(hund)};
  }
  return read_any_mark(lin);
}

// A mark as text, written once: the mark that closes an event starts the next.
struct MarkText {
  char text[kClockText];
  size_t size = 0;
};

// "H:MM:SS.FF" from whole seconds; signed fields truncate toward zero (the
// remainder of the hours gives the same minutes and seconds for either sign)
// and the hundredths keep every digit they were read with. Seconds of zero
// and above, nearly all, divide as unsigned numbers, which costs less.
[[gnu::always_inline]] inline void format_mark(MarkText& out, const Mark& m) {
  char* end;
  if (m.sec >= 0) {
    const auto s = static_cast<uint32_t>(m.sec);
    end = put_clock(out.text, s / 3600, s / 60 % 60, s % 60, m.hund);
  } else {
    const int32_t in_hour = m.sec % 3600;
    end = put_clock(out.text, m.sec / 3600, in_hour / 60, in_hour % 60, m.hund);
  }
  out.size = static_cast<size_t>(end - out.text);
}

// "mark stop D " into `p`, which has room for the widest; returns its end.
[[gnu::always_inline]] inline char* put_head(char* p, const MarkText& mark, const MarkText& stop) {
  if (mark.size == kShortClock && stop.size == kShortClock) {
    // Sizes known here: the copies are a few plain moves.
    std::memcpy(p, mark.text, kShortClock);
    p[kShortClock] = ' ';
    std::memcpy(p + kShortClock + 1, stop.text, kShortClock);
    p += 2 * kShortClock + 1;
  } else {
    p = std::copy_n(mark.text, mark.size, p);
    *p++ = ' ';
    p = std::copy_n(stop.text, stop.size, p);
  }
  std::memcpy(p, " D ", 3);
  return p + 3;
}

}  // namespace

ReaderStatus translate_PAN(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tmp;
  LineRef lin;
  std::string_view line;  // lin, trimmed

  // Nothing counts before the first mark.
  do {
    if (!qfgets(lin, spare, kLineLimit, in)) return 0;
    line = tstrip(std::string_view(lin));
  } while (!is_mark_line(line));

  MarkText clock_a, clock_b;
  MarkText* mark = &clock_a;
  MarkText* stop = &clock_b;
  format_mark(*mark, read_mark(line));
  // Nothing else is written while an event's text is gathered, so its room
  // stays valid from one mark to the next.
  EventText text(tmp);
  text.open(out);
  char previous = kMark;
  while (qfgets(lin, spare, kLineLimit, in)) {
    line = tstrip(std::string_view(lin));
    if (line.empty()) continue;
    if (line[0] != kCommand) {
      text.add(line);
      previous = kNone;
      continue;
    }
    if (is_mark_line(line) && previous != kContinue) {
      format_mark(*stop, read_mark(line));
      char head[2 * kClockText + 4];
      text.close(out, std::string_view(head, static_cast<size_t>(put_head(head, *mark, *stop) - head)));
      std::swap(mark, stop);
    }
    previous = command_of(line);
  }
  // Text after the last mark has no stop time.
  text.drop(out);
  return 0;
}

}  // namespace quorvex
