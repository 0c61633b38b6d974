// Panimator (.pan) scripts: command lines beginning with "/" between text
// lines. A "/d seconds hundredths" line is a time mark; the text lines
// between two marks become one event from the first mark to the second. A
// "/c" line makes the next "/d" line close nothing, so the text runs on.
// Everything else, and all text outside two marks, is dropped.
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
  int64_t sec = 0;
  int64_t hund = 0;
};

bool is_mark_line(std::string_view lin) { return lin.size() >= 2 && lin[0] == kCommand && lin[1] == kMark; }

char command_of(std::string_view lin) { return lin.size() >= 2 ? lin[1] : kNone; }

// "/d 12 50": the seconds are the first word after "/d" (it may follow the
// "d" directly), the hundredths are read from the white space that ends that
// word. A line that ends with its first word ("/d 12") has hundredths 0.
Mark read_mark(std::string_view lin) {
  Mark m;
  m.sec = atoi(lin.substr(2));
  const size_t pos = skip_word(lin, skip_space(lin, 2));
  if (pos < lin.size()) m.hund = atoi(lin.substr(pos));
  return m;
}

// "H:MM:SS.FF" from whole seconds; signed fields truncate toward zero and
// the hundredths keep every digit they were read with.
void append_mark(std::string& out, const Mark& m) {
  append_clock(out, m.sec / 3600, (m.sec / 60) % 60, m.sec % 60, m.hund);
}

}  // namespace

int16_t translate_PAN(InStream& in, Output& out) {
  std::string lin, tline, tmp;

  // Nothing counts before the first mark.
  do {
    if (!qfgets(lin, kLineLimit, in)) return 0;
    tstrip(lin);
  } while (!is_mark_line(lin));

  Mark mark = read_mark(lin);
  char previous = kMark;
  while (qfgets(lin, kLineLimit, in)) {
    tstrip(lin);
    if (lin.empty()) continue;
    if (lin[0] != kCommand) {
      tmp.push_back(' ');
      tmp += lin;
      previous = kNone;
      continue;
    }
    if (is_mark_line(lin) && previous != kContinue) {
      const Mark stop = read_mark(lin);
      tline.clear();
      append_mark(tline, mark);
      tline.push_back(' ');
      append_mark(tline, stop);
      tline += " D ";
      // The text may run to megabytes: it goes out as it is, not copied again.
      out.put(tline);
      out.put(tmp);
      out.put("\n");
      tmp.clear();
      mark = stop;
    }
    previous = command_of(lin);
  }
  // Text after the last mark has no stop time: dropped.
  return 0;
}

}  // namespace quorvex
