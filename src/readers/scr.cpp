// MacSubtitler (.scr) scripts: "/" time marks in tenths of a second, with
// the text lines of one subtitle between two marks:
//   /10
//   Hello
//   there
//   /35
// The closing mark writes the subtitle as one event line. Command lines,
// beginning with "]", are kept as comments in the file only; everything
// before the first time mark is dropped.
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

constexpr std::string_view kCommandOpen = "\n# MacSubtitler command: ";

// The subtitle text is gathered straight into the output's room (RoomText),
// behind the usual "H:MM:SS.F0 H:MM:SS.F0 D" head; a command line's comment
// overtakes it.
constexpr size_t kShortClock = 10;  // "H:MM:SS.F0"
constexpr size_t kWidestHead = 2 * kClockText + 3;
using SubtitleText = RoomText<2 * kShortClock + 3, kWidestHead>;

// A trimmed line that marks a time: "/" and a digit.
bool is_time_mark(std::string_view lin) { return lin.size() >= 2 && lin[0] == '/' && is_digit(lin[1]); }

int64_t mark_value(std::string_view lin) {
  return saturate32(scan_number(lin, 1).value);
}

// "mark stop D" into `p`, which has room for the widest; returns its end.
[[gnu::always_inline]] inline char* put_head(char* p, int64_t mark, int64_t stop) {
  p = put_tenths(p, mark);
  *p++ = ' ';
  p = put_tenths(p, stop);
  *p++ = ' ';
  *p++ = 'D';
  return p;
}

}  // namespace

ReaderStatus translate_SCR(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tmp, tline;
  LineRef lin;
  // The trimmed line is a view into `lin`: nothing moves for a line with
  // leading blanks.
  std::string_view line;
  bool started = false;
  while (!started && qfgets(lin, spare, kLineLimit, in)) started = is_time_mark(line = tstrip(std::string_view(lin)));
  if (!started) return 0;

  int64_t mark = mark_value(line);
  SubtitleText text(tmp);
  text.open(out);
  while (qfgets(lin, spare, kLineLimit, in)) {
    if (!lin.empty() && lin[0] == ']') {
      // The gathered text stays: the command sits inside the subtitle.
      tline.assign(kCommandOpen);
      tline.append(lin);
      tline.push_back('\n');
      text.put_apart(out, tline);
      continue;
    }
    // Trimming leaves the first two bytes of a line that starts with "/"
    // as they are, and a time mark is read from those on: such lines, half
    // of a script, are used untrimmed.
    line = lin.empty() || lin[0] != '/' ? tstrip(std::string_view(lin)) : std::string_view(lin);
    if (line.empty()) continue;
    if (line[0] != '/') {
      text.add(line);
      continue;
    }
    if (!is_time_mark(line)) continue;

    const int64_t n = mark_value(line);
    if (!text.empty()) {
      char head[kWidestHead];
      text.close(out, std::string_view(head, static_cast<size_t>(put_head(head, mark, n) - head)));
    }
    mark = n;
  }
  // A text after the last mark has no stop time.
  text.drop(out);
  return 0;
}

}  // namespace quorvex
