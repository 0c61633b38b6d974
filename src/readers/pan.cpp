// Panimator (.pan) scripts: command lines, which begin with "/", between
// text lines. A "/d seconds hundredths" line is a time mark; the text lines
// between two marks become one event from the first mark to the second:
//
//   /d 1 50                 (mark: 1 s 50/100)
//   Hello
//   there
//   /d 4 0                  -> 0:00:01.50 0:00:04.00 D  Hello there
//   World
//   /c
//   /d 5 0                  (after "/c": closes nothing, the text runs on)
//   again
//   /d 3725 5               -> 0:00:04.00 1:02:05.05 D  World again
//
// Each text line joins the event's text behind one blank, so an event shows
// two blanks after "D". Lines are trimmed; empty ones change nothing. Other
// command lines, everything before the first mark and the text after the
// last one are dropped; nothing else is written.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/lines.h"
#include "output/output.h"
#include "readers/marks.h"
#include "readers/readers.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr char kCommand = '/';     // first character of a command line
constexpr char kMark = 'd';        // "/d": a time mark
constexpr char kContinue = 'c';    // "/c": the next mark closes nothing
constexpr char kNoCommand = '\0';  // after a text line, or a line that is only "/"

constexpr std::string_view kMarkWithoutSeconds = "time mark without its seconds: read as 0";

struct Mark {
  int32_t seconds = 0;
  int32_t hundredths = 0;
};

bool is_command_line(std::string_view line) { return line[0] == kCommand; }

// The character after the slash names the command.
char command_of(std::string_view line) { return line.size() >= 2 ? line[1] : kNoCommand; }

bool is_mark_line(std::string_view line) { return line.size() >= 2 && line[0] == kCommand && line[1] == kMark; }

// "/d 12 50": the seconds are the first word after "/d" and any white space
// (it may follow the "d" directly), the hundredths the word after that one.
// Each is read as a decimal number: a sign and digits, the rest of the word
// ignored, 0 without digits. A line that ends with its first word ("/d 12")
// has hundredths 0.
Mark read_mark(std::string_view line, const Report& report) {
  const size_t seconds_at = skip_space(line, 2);
  const size_t hundredths_at = nextnonspc(line, seconds_at);
  const NumberScan seconds = scan_number(line, seconds_at);  // atoi
  if (!seconds.digits) report.warn(kMarkWithoutSeconds);
  return {saturate32(seconds.value), atoi(line.substr(hundredths_at))};
}

// A mark's time, "H:MM:SS.FF": the fields divide as signed numbers,
// truncating toward zero, and the hundredths keep every digit they were
// read with.
Clock clock_of(const Mark& mark) { return Clock::of_seconds(mark.seconds, mark.hundredths); }

}  // namespace

ReaderStatus translate_PAN(Lines& lines, Output& out, const Report& report) {
  // Nothing counts before the first mark; command lines are no text.
  const auto first = first_mark(lines, report, is_mark_line, [](std::string_view line) { return !is_command_line(line); });
  if (!first) return 0;
  Mark mark = read_mark(*first, report);
  char previous = kMark;
  MarkedText text;

  while (auto lin = lines.qfgets()) {
    const std::string_view line = tstrip(lin->text);
    if (line.empty()) continue;

    if (!is_command_line(line)) {
      text.add(line, lines.number());
      previous = kNoCommand;
      continue;
    }

    // A mark closes the event unless it follows a "/c"; any other command
    // leaves the mark and the text as they are.
    if (is_mark_line(line) && previous != kContinue) {
      const Mark closing = read_mark(line, report);
      put_event(out, clock_of(mark), clock_of(closing), {kDialogue, text.text()});
      text.clear();
      mark = closing;
    }
    previous = command_of(line);
  }
  text.finish(report);
  return 0;
}

}  // namespace quorvex
