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

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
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

// The event text is gathered behind room for the event's time fields, so
// that the whole event line goes out at once without the text being copied
// again. The usual "H:MM:SS.FF H:MM:SS.FF D " takes 24 bytes; wider time
// fields go out on their own, before the text.
constexpr size_t kRoom = 32;

// The usual time field, "H:MM:SS.FF".
constexpr size_t kShortClock = 10;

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
// white space before it: both fields are short, and a text of a few bytes is
// read digit by digit, which costs less than the eight-byte step.
// Every mark line passes here, so it is built into the loop.
[[gnu::always_inline]] inline Mark read_mark(std::string_view lin) {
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

// The text of an event, gathered behind kRoom bytes at tmp[kRoom, end),
// with a byte to spare for the line feed. tmp only grows, doubling, and is
// never shrunk: a line costs one size check and one copy.
void gather(std::string& tmp, size_t& end, std::string_view line) {
  const size_t need = end + 1 + line.size() + 1;  // a blank, the line, room for the line feed
  if (need > tmp.size()) tmp.resize(std::max(need, 2 * tmp.size()));
  char* p = tmp.data() + end;
  *p = ' ';
  std::memcpy(p + 1, line.data(), line.size());
  end += 1 + line.size();
}

// "mark stop D " right before the text at tmp[kRoom], when it fits there;
// returns where the line starts, or npos.
size_t put_head(std::string& tmp, const MarkText& mark, const MarkText& stop) {
  const size_t head = mark.size + stop.size + 4;
  if (head > kRoom) return std::string::npos;
  char* const start = tmp.data() + (kRoom - head);
  if (mark.size == kShortClock && stop.size == kShortClock) {
    // Sizes known here: the copies are a few plain moves.
    std::memcpy(start, mark.text, kShortClock);
    start[kShortClock] = ' ';
    std::memcpy(start + kShortClock + 1, stop.text, kShortClock);
  } else {
    char* p = std::copy_n(mark.text, mark.size, start);
    *p++ = ' ';
    std::copy_n(stop.text, stop.size, p);
  }
  std::memcpy(tmp.data() + kRoom - 3, " D ", 3);
  return kRoom - head;
}

}  // namespace

int16_t translate_PAN(InStream& in, Output& out) {
  using namespace std::literals;
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tline, tmp(4 * kRoom, ' ');
  size_t end = kRoom;  // the gathered text is tmp[kRoom, end)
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
  char previous = kMark;
  while (qfgets(lin, spare, kLineLimit, in)) {
    line = tstrip(std::string_view(lin));
    if (line.empty()) continue;
    if (line[0] != kCommand) {
      gather(tmp, end, line);
      previous = kNone;
      continue;
    }
    if (is_mark_line(line) && previous != kContinue) {
      format_mark(*stop, read_mark(line));
      tmp[end] = '\n';  // gather keeps room for it
      if (const size_t start = put_head(tmp, *mark, *stop); start != std::string::npos) {
        out.put(std::string_view(tmp.data() + start, end + 1 - start));
      } else {
        tline.assign(mark->text, mark->size);
        tline.push_back(' ');
        tline.append(stop->text, stop->size);
        tline += " D "sv;
        out.put(tline);
        out.put(std::string_view(tmp.data() + kRoom, end + 1 - kRoom));
      }
      end = kRoom;
      std::swap(mark, stop);
    }
    previous = command_of(line);
  }
  // Text after the last mark has no stop time: dropped.
  return 0;
}

}  // namespace quorvex
