// Subtitle (.sb) scripts: records of exactly fifteen lines, read by position
// alone. Each record becomes one event line:
//
//   line  1-4   any, unused          1 / x / y / z
//   line  5-7   start h, m, s        0 / 1 / 2
//   line  8-10  stop h, m, s         0 / 1 / 5
//   line 11-15  five text lines      Hello / world / (empty) / (empty) / (empty)
//
//   -> 0:01:02.00 0:01:05.00 D Hello world
//
// The numbers are written back as read (no carrying, no range check), with
// hundredths "00". The text lines are trimmed; a blank joins each non-empty
// one to the one before it, even when that one is empty (so an empty first
// line before a text leaves a blank in front). The input may end between
// records; inside one, the reader returns 1, and a record cut short within
// its text lines is still written, with the missing lines empty.
#include <cstdint>
#include <string>
#include <string_view>

#include "output/lines.h"
#include "output/output.h"
#include "readers/readers.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr int kUnusedLines = 4;
constexpr int kTextLines = 5;

constexpr ReaderStatus kWhole = 0;     // the input ended after a complete record
constexpr ReaderStatus kCutShort = 1;  // the input ended inside a record

constexpr std::string_view kNoNumber = "time line without a number: read as 0";
constexpr std::string_view kRecordLeftOut = "the input ends inside a record: the record is left out";
constexpr std::string_view kRecordCutShort = "the input ends inside a record's text: its missing lines are empty";

// A start or stop time: three number lines.
struct RecordTime {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
};

// Three lines, each read as a decimal number (a sign and digits, whatever
// follows ignored, 0 without digits). False at the end of the input.
bool read_time(Lines& lines, const Report& report, RecordTime& time) {
  for (int32_t* field : {&time.hours, &time.minutes, &time.seconds}) {
    const auto lin = lines.qfgets();
    if (!lin) return false;
    const NumberScan scan = scan_number(lin->text);
    if (!scan.digits) report.warn(kNoNumber);
    *field = saturate32(scan.value);
  }
  return true;
}

// A time as the event line shows it: "H:MM:SS.00", each field as read.
Clock clock_of(const RecordTime& time) { return Clock::of_fields(time.hours, time.minutes, time.seconds, 0); }

}  // namespace

ReaderStatus translate_SB(Lines& lines, Output& out, const Report& report) {
  std::string text;

  for (;;) {
    // Lines 1 to 4, not used: the input may end before a record, not inside one.
    if (!lines.qfgets()) return kWhole;
    for (int line = 2; line <= kUnusedLines; ++line) {
      if (!lines.qfgets()) {
        report.warn(kRecordLeftOut);
        return kCutShort;
      }
    }
    RecordTime start, stop;
    if (!read_time(lines, report, start) || !read_time(lines, report, stop)) {
      report.warn(kRecordLeftOut);
      return kCutShort;
    }

    // Text lines cut off by the end of the input are empty.
    text.clear();
    bool ended = false;
    for (int i = 0; i < kTextLines; ++i) {
      const auto lin = lines.qfgets();
      if (!lin) {
        ended = true;
        break;
      }
      const std::string_view text_line = tstrip(lin->text);
      if (text_line.empty()) continue;
      if (i > 0) text += ' ';  // even when the line before is empty
      text += text_line;
    }
    put_event(out, clock_of(start), clock_of(stop), {kDialogue, text});
    if (ended) {
      report.warn(kRecordCutShort);
      return kCutShort;
    }
  }
}

}  // namespace quorvex
