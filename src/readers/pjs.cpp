// Phoenix Japanimation Society (.pjs) and generic timed (.tim) scripts:
//   start,stop,"text"
// with both times counted in tenths of a second. Each timed line becomes one
// event line at once; other lines become comments, empty lines vanish.
#include <cstring>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

int16_t translate_PJS(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare;
  LineRef lin;
  while (qfgets(lin, spare, kLineLimit, in)) {
    // The line is trimmed as a view; its text is marked in place in `lin`.
    const std::string_view line = tstrip(std::string_view(lin));
    if (line.empty()) continue;
    if (!is_digit(line[0])) {
      makecomment(line, out);
      continue;
    }

    // "start,stop": a stop value that does not scan takes the start value.
    const NumberScan start = scan_number(line, 0);
    int64_t stop = saturate32(start.value);
    size_t scanned = start.end;  // the bytes before it (a digit at least) hold no quote
    if (start.end < line.size() && line[start.end] == ',') {
      const NumberScan s = scan_number(line, start.end + 1);
      if (s.digits) {
        stop = saturate32(s.value);
        scanned = s.end;
      }
    }

    // The text runs from the first double quote to the last; a line without
    // one has no text to take and is kept whole as a comment. The opening
    // quote usually follows the stop value's comma.
    size_t open = scanned + 1;
    if (open >= line.size() || line[open] != '"' || line[scanned] == '"') open = line.find('"', scanned);
    if (open == std::string_view::npos) {
      makecomment(line, out);
      continue;
    }
    const size_t close = line.rfind('"');
    const size_t at = static_cast<size_t>(line.data() - lin.data());
    const size_t begin = at + open + 1;
    const size_t end = at + (close == open ? line.size() : close);
    // Blanks before the closing quote would vanish in the output: mark them.
    for (size_t k = end; k > begin && is_space(lin[k - 1]); --k) lin[k - 1] = '~';
    const std::string_view text = std::string_view(lin).substr(begin, end - begin);

    // The event line is written straight into the output. Room: two clocks,
    // a blank, " D ", the text and the line end.
    char* const t = out.room(2 * kClockText + 5 + text.size());
    char* p = put_tenths(t, saturate32(start.value));
    *p++ = ' ';
    p = put_tenths(p, stop);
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
