// Panimator (.pan) scripts: command lines beginning with "/" between text
// lines. A "/d seconds hundredths" line is a time mark; the text lines
// between two marks become one event from the first mark to the second. A
// "/c" line makes the next "/d" line close nothing, so the text runs on.
// Everything else, and all text outside two marks, is dropped.
#include <algorithm>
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

bool is_mark_line(std::string_view lin) { return lin.size() >= 2 && lin[0] == kCommand && lin[1] == kMark; }

char command_of(std::string_view lin) { return lin.size() >= 2 ? lin[1] : kNone; }

// "/d 12 50": the seconds are the first word after "/d" (it may follow the
// "d" directly), the hundredths are read from the white space that ends that
// word. A line that ends with its first word ("/d 12") has hundredths 0.
// Each number is scanned from its first byte, past the white space before
// it, where a plain run of digits is read in one step.
Mark read_mark(std::string_view lin) {
  Mark m;
  const NumberScan sec = scan_number(lin, skip_space(lin, 2));
  m.sec = saturate32(sec.value);
  // Digits never hold white space: the word goes on from the last of them.
  const size_t pos = skip_space(lin, skip_word(lin, sec.end));
  if (pos < lin.size()) m.hund = saturate32(scan_number(lin, pos).value);
  return m;
}

// A mark as text, written once: the mark that closes an event starts the next.
struct MarkText {
  char text[kClockText];
  size_t size = 0;
};

// "H:MM:SS.FF" from whole seconds; signed fields truncate toward zero (the
// remainder of the hours gives the same minutes and seconds for either sign)
// and the hundredths keep every digit they were read with.
void format_mark(MarkText& out, const Mark& m) {
  const int32_t in_hour = m.sec % 3600;
  out.size = static_cast<size_t>(put_clock(out.text, m.sec / 3600, in_hour / 60, in_hour % 60, m.hund) - out.text);
}

}  // namespace

int16_t translate_PAN(InStream& in, Output& out) {
  using namespace std::literals;
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tline, tmp(kRoom, ' ');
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
      tmp.push_back(' ');
      tmp += line;
      previous = kNone;
      continue;
    }
    if (is_mark_line(line) && previous != kContinue) {
      format_mark(*stop, read_mark(line));
      tmp.push_back('\n');
      const size_t head = mark->size + stop->size + 4;  // "mark stop D "
      if (head <= kRoom) {
        char* p = tmp.data() + (kRoom - head);
        p = std::copy_n(mark->text, mark->size, p);
        *p++ = ' ';
        p = std::copy_n(stop->text, stop->size, p);
        std::copy_n(" D ", 3, p);
        out.put(std::string_view(tmp).substr(kRoom - head));
      } else {
        tline.assign(mark->text, mark->size);
        tline.push_back(' ');
        tline.append(stop->text, stop->size);
        tline += " D "sv;
        out.put(tline);
        out.put(std::string_view(tmp).substr(kRoom));
      }
      tmp.resize(kRoom);
      std::swap(mark, stop);
    }
    previous = command_of(line);
  }
  // Text after the last mark has no stop time: dropped.
  return 0;
}

}  // namespace quorvex
