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
    tstrip(lin);
    if (lin.empty()) continue;
    if (!is_digit(lin[0])) {
      makecomment(lin, out);
      continue;
    }

    // "start,stop": a stop value that does not scan takes the start value.
    const NumberScan start = scan_number(lin, 0);
    int64_t stop = saturate32(start.value);
    if (start.end < lin.size() && lin[start.end] == ',') {
      const NumberScan s = scan_number(lin, start.end + 1);
      if (s.digits) stop = saturate32(s.value);
    }

    // The text runs from the first double quote to the last; a line without
    // one has no text to take and is kept whole as a comment.
    const size_t open = lin.find('"', 1);
    if (open == std::string::npos) {
      makecomment(lin, out);
      continue;
    }
    const size_t close = lin.rfind('"');
    const size_t begin = open + 1;
    const size_t end = close == open ? lin.size() : close;
    // Blanks before the closing quote would vanish in the output: mark them.
    for (size_t k = end; k > begin && is_space(lin[k - 1]); --k) lin[k - 1] = '~';
    const std::string_view text = std::string_view(lin).substr(begin, end - begin);

    tline.clear();
    append_tenths(tline, saturate32(start.value));
    tline.push_back(' ');
    append_tenths(tline, stop);
    if (!text.empty() && (is_alpha(text[0]) || text[0] == '[')) tline += " D ";
    else tline.push_back(' ');
    tline += text;
    tline.push_back('\n');
    out.put(tline);
  }
  return 0;
}

}  // namespace quorvex
