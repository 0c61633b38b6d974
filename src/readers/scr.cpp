// MacSubtitler (.scr) scripts: "/" time marks in tenths of a second, with
// the text lines of one subtitle between two marks:
//   /10
//   Hello
//   there
//   /35
// The closing mark writes the subtitle as one event line,
//   0:00:01.00 0:00:03.50 D Hello there
// and opens the next one. Command lines, beginning with "]", are kept as
// comments in the file only; everything before the first time mark is
// dropped.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/lines.h"
#include "output/output.h"
#include "readers/marks.h"
#include "readers/readers.h"
#include "output/clock.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"

namespace quorvex {

namespace {

constexpr std::string_view kCommandOpen = "\n# MacSubtitler command: ";

constexpr std::string_view kNotAMark = "a \"/\" line that is not a time mark: left out";

// A command line: "]" as the line's first byte, before any trimming.
bool is_command(std::string_view lin) { return !lin.empty() && lin[0] == ']'; }

// A trimmed line that marks a time: "/" and a digit.
bool is_time_mark(std::string_view line) { return line.size() >= 2 && line[0] == '/' && is_digit(line[1]); }

// The tenths a time mark counts: the number after its "/".
int32_t mark_value(std::string_view line) { return saturate32(scan_number(line, 1).value); }

}  // namespace

ReaderStatus translate_SCR(Lines& lines, Output& out, const Report& report) {
  // Everything before the first time mark is dropped.
  const auto first = first_mark(lines, report, is_time_mark, [](std::string_view) { return true; });
  if (!first) return 0;
  int32_t mark = mark_value(*first);  // where the pending subtitle begins
  MarkedText text;
  std::string tline;  // a command's comment

  while (auto lin = lines.qfgets()) {
    if (is_command(lin->text)) {
      // The command is kept whole, line end included. The gathered text
      // stays: the command sits inside the subtitle.
      tline.assign(kCommandOpen);
      tline.append(lin->text);
      if (lin->ended) tline.push_back('\n');
      tline.push_back('\n');
      out.file_only(tline);
      continue;
    }
    const std::string_view line = tstrip(lin->text);
    if (line.empty()) continue;
    if (line[0] != '/') {
      text.add(line, lines.number());
      continue;
    }
    if (!is_time_mark(line)) {
      report.warn(kNotAMark);
      continue;
    }

    // The blank in front of the text's first line is the directive's own.
    const int32_t n = mark_value(line);
    if (!text.empty())
      put_event(out, Clock::of_tenths(mark), Clock::of_tenths(n), {kDialogue, text.text().substr(1)});
    text.clear();
    mark = n;
  }
  text.finish(report);
  return 0;
}

}  // namespace quorvex
