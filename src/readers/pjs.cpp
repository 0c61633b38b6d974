// Phoenix Japanimation Society (.pjs) and generic timed (.tim) scripts, read
// alike: one subtitle a line, its start and stop counted in tenths of a
// second, then the text between double quotes:
//   123,456,"Hello"
// becomes at once the event line
//   0:00:12.30 0:00:45.60 D Hello
// A line that does not begin with a digit is kept as a comment; empty lines
// vanish.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/lines.h"
#include "output/output.h"
#include "readers/readers.h"
#include "output/clock.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/scan.h"
#include "util/text.h"

namespace quorvex {

namespace {

constexpr std::string_view kNoQuote = "timed line without a double quote: kept as a comment";

// The two times that open a timed line, as "%ld,%ld" reads them; a stop
// that does not scan takes the start's value.
struct Times {
  int32_t start = 0, stop = 0;
};

Times read_times(std::string_view line) {
  Times times;
  Scanner scan(line);
  scan.num(times.start);
  times.stop = times.start;
  scan.lit(',').num(times.stop);
  return times;
}

// The text runs from the first double quote to the last, or to the end of
// the line when it holds only one; `open` is the first quote's index.
std::string_view quoted_text(std::string_view line, size_t open) {
  const size_t close = line.rfind('"');
  if (close == open) return line.substr(open + 1);
  return line.substr(open + 1, close - open - 1);
}

// White space before the closing quote would vanish from the output line:
// each such byte becomes "~".
void mark_trailing_blanks(WritableText text) {
  for (size_t n = text.size(); n > 0 && is_space(text[n - 1]); --n) text[n - 1] = '~';
}

// A text that opens with a letter or "[" is dialogue.
bool opens_dialogue(std::string_view text) { return !text.empty() && (is_alpha(text[0]) || text[0] == '['); }

}  // namespace

ReaderStatus translate_PJS(Lines& lines, Output& out, const Report& report) {
  // The text's trailing blanks are marked where they stand.
  while (auto lin = lines.qfgets_writable()) {
    const std::string_view line = tstrip(lin->text.view());
    if (line.empty()) continue;
    if (!is_digit(line[0])) {
      makecomment(line, out);
      continue;
    }

    // A timed line. One without any double quote has no text to take and
    // is kept whole as a comment.
    const size_t open = line.find('"');
    if (open == std::string_view::npos) {
      report.warn(kNoQuote);
      makecomment(line, out);
      continue;
    }
    const Times times = read_times(line);
    const std::string_view text = quoted_text(line, open);
    mark_trailing_blanks(lin->text.part(text));
    put_event(out, Clock::of_tenths(times.start), Clock::of_tenths(times.stop),
              {opens_dialogue(text) ? kDialogue : std::string_view(), text});
  }
  return 0;
}

}  // namespace quorvex
