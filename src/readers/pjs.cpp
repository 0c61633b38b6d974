// Phoenix Japanimation Society (.pjs) and generic timed (.tim) scripts:
//   start,stop,"text"
// with both times counted in tenths of a second. Each timed line becomes one
// event line at once; other lines become comments, empty lines vanish.
#include <string>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

int16_t translate_PJS(InStream& in, Output& out) {
  std::string lin, tline;
  while (qfgets(lin, kLineLimit, in)) {
    // The line is trimmed as a view, and its text marked in place in `lin`.
    const std::string_view line = tstrip(std::string_view(lin));
    if (line.empty()) continue;
    if (!is_digit(line[0])) {
      makecomment(line, out);
      continue;
    }

    // "start,stop": a stop value that does not scan takes the start value.
    const NumberScan start = scan_number(line, 0);
    int64_t stop = saturate32(start.value);
    if (start.end < line.size() && line[start.end] == ',') {
      const NumberScan s = scan_number(line, start.end + 1);
      if (s.digits) stop = saturate32(s.value);
    }

    // The text runs from the first double quote to the last; a line without
    // one has no text to take and is kept whole as a comment.
    const size_t open = line.find('"', 1);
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
    // The line end takes the place of the closing quote (or of what the
    // trimming cut), so that the text goes out with it in one piece.
    if (end == lin.size()) lin.push_back('\n');
    else lin[end] = '\n';
    const std::string_view text = std::string_view(lin).substr(begin, end + 1 - begin);

    tline.clear();
    append_tenths(tline, saturate32(start.value));
    tline.push_back(' ');
    append_tenths(tline, stop);
    if (is_alpha(text[0]) || text[0] == '[') tline += " D ";
    else tline.push_back(' ');
    tline += text;
    out.put(tline);
  }
  return 0;
}

}  // namespace quorvex
