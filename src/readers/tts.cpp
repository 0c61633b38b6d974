// TurboTitle (.tts) and Old TurboTitle (.tt) scripts: one event a line,
// start, stop and text apart by commas, times typed H:MM:SS.FF.
//
//   Episode 1                                # Episode 1
//   0:00:18.01,0:00:18.93,Gohan Then weak  ->  0:00:18.01 0:00:18.50 {Gohan} Then weak
//   0:00:18.50,0:00:22.20,Piccolo Go on.       0:00:18.50 0:00:22.20 {Piccolo} Go on.
//
// The times are copied as typed, their commas turned into blanks. A
// TurboTitle text starts with a word of its own, which goes into braces; an
// Old TurboTitle text has none and follows "{} " as typed.
//
// Lines, trimmed at both ends:
//   empty                          an empty line
//   first byte not a digit         a comment: "# " and the line
//   start,stop,text                an event line
//   start,stop  or  start          (no text part) the line, its comma a
//                                  blank, when it is 21 bytes or longer
//   any other line                 bad: kept as a comment, and counted
//
// A stop may run past the next event's start, so every line but a comment
// is held back by one line: when the next event with a text starts before
// the stop of the last event that had one, the held line's stop is cut to
// that start. Comments are written at once and overtake the held line.
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/readers.h"
#include "readers/held.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr int64_t kRes = 100;  // times in hundredths

// Two ten-character times and their comma: a line that ends inside its
// times is passed on from this length, and bad when shorter.
constexpr size_t kShortestBare = 21;

constexpr size_t npos = std::string_view::npos;

constexpr std::string_view kBadLine = "not an event line (start,stop,text): kept as a comment";

// An event line cut at its first two commas (npos where one is missing).
struct EventFields {
  std::string_view line;
  size_t first_comma;
  size_t second_comma;

  explicit EventFields(std::string_view s)
      : line(s), first_comma(s.find(',')), second_comma(first_comma == npos ? npos : s.find(',', first_comma + 1)) {}

  std::string_view start() const { return line.substr(0, first_comma); }
  // From the first comma to the second, or to the end of the line.
  std::string_view stop() const { return line.substr(first_comma + 1, second_comma - (first_comma + 1)); }
  std::string_view text() const { return line.substr(second_comma + 1); }
};

// How far an event line's fields read. Each time is read from its field's
// first byte on (strtotime stops where the time does, commas or not).
enum class Fields { bad, start_only, times_only, with_text };

Fields read_fields(const EventFields& e, TimeValue& start, TimeValue& stop) {
  if (strtotime(e.line, start, kRes) != 0) return Fields::bad;
  if (e.first_comma == npos) return e.line.size() < kShortestBare ? Fields::bad : Fields::start_only;
  if (strtotime(e.line.substr(e.first_comma + 1), stop, kRes) != 0) return Fields::bad;
  if (e.second_comma == npos) return e.line.size() < kShortestBare ? Fields::bad : Fields::times_only;
  return Fields::with_text;
}

// The text part: a TurboTitle text's first word in braces (the blanks before
// it dropped), then the rest as typed from the blank that ends the word; an
// Old TurboTitle text whole after "{} ".
void hold_event(HeldEvent& held, const EventFields& e, TurboTitleKind kind) {
  const std::string_view text = e.text();
  if (kind == TurboTitleKind::kOldTurboTitle) {
    held.hold(e.start(), e.stop(), {"{} ", text});
    return;
  }
  const size_t word = skip_space(text, 0);
  const size_t after_word = skip_word(text, word);
  held.hold(e.start(), e.stop(), {"{", text.substr(word, after_word - word), "}", text.substr(after_word)});
}

}  // namespace

ReaderStatus translate_TTS(Lines& lines, Output& out, const Report& report, TurboTitleKind kind) {
  HeldEvent held;
  TimeValue last_stop;  // stop of the last event converted with its text
  TimeValue start, stop;
  int16_t bad = 0;

  while (auto lin = lines.qfgets()) {
    const std::string_view line = tstrip(lin->text);

    if (line.empty()) {  // held like a converted line; it has no stop to cut
      held.write(out);
      held.hold_plain(line);
      continue;
    }
    if (!is_digit(line[0])) {
      makecomment(line, out);
      continue;
    }

    const EventFields e(line);
    switch (read_fields(e, start, stop)) {
      case Fields::bad:
        if (bad < INT16_MAX) ++bad;
        report.warn(kBadLine);
        makecomment(line, out);
        break;
      case Fields::start_only:  // no comma: the line as it is
        held.write(out);
        held.hold_plain(line);
        break;
      case Fields::times_only:  // cuts nothing, and leaves the remembered stop alone
        held.write(out);
        held.hold_times(e.start(), e.stop());
        held.set_times(start, stop, lines.number());
        break;
      case Fields::with_text:
        if (cmptime(start, last_stop) < 0) held.cut_stop(start);
        held.write(out);
        hold_event(held, e, kind);
        held.set_times(start, stop, lines.number());
        last_stop = stop;
        break;
    }
  }

  held.write(out);
  return bad;
}

}  // namespace quorvex
