// SubSonic (.sub) scripts. A subtitle is two lines with one number: a start
// line with its time and its text, and a stop line with its time alone:
//   12 10.50 Hello \i\there
//   12 13.00
// becomes the event line
//   0:00:10.50 0:00:13.00 D Hello {i}there
// A time is whole seconds, ".", and the number after the point counted in
// hundredths ("3.5" is 3 seconds and 5 hundredths). A start line's stop time
// is that of the next line with its number, whatever that line is. Codes
// between backslashes become brace groups; a code with "sync" or "set" in it
// turns the line into a note, and a "p" code or a text of nothing but brace
// groups turns it into a comment line. Lines without a number, or without a
// "." after the seconds, are kept as comment lines; stop lines write nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/lines.h"
#include "output/output.h"
#include "readers/readers.h"
#include "output/clock.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/scan.h"
#include "util/nextbynumber.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr std::string_view kSyncPoint = "SYNC POINT - you may want a #PAUSE command here";
constexpr std::string_view kShift = "#SHIFT ";
constexpr std::string_view kShiftCheck = "        # CHECK TO BE SURE";

constexpr std::string_view kNoTime = "numbered line without a time (seconds.hundredths): kept as a comment";
constexpr std::string_view kNoStopLine = "no later line with this start line's number: its stop time is 0";
constexpr std::string_view kNotTwice = "the input cannot be read a second time (a pipe?): nothing converted";

// The number after the point counts hundredths, without carry into the
// seconds; the product is taken modulo 2^32 like the unsigned field it fills.
uint32_t hundredths_to_usec(int32_t hundredths) {
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(hundredths) * 10000));
}

// --- Stop times -------------------------------------------------------------
//
// The look-ahead for a start line reads the lines after it with "%d %s %7s"
// up to the first whose number is the start line's. That line's second word
// gives the stop time: its seconds, and the hundredths after its first ".";
// a word without "." gives zero time, as does the end of the input. Reading
// then goes on at the line after the start line, so the look-ahead never
// passes over a line: every line reaches the conversion, and the lines a
// look-ahead reads are the conversion's own.
//
// So all the answers are had in one reading before the conversion: each
// numbered line offers the stop time its second word gives, and a start
// line's stop time is the offer of the next line with its number.

// The stop time a line offers, as the look-ahead reads it from its second
// word ("%d %s"; a word longer than the scan's 19 characters is read whole):
// the seconds, and the hundredths after the word's first "." (none where
// the word ends at it); a word without "." offers zero time.
TimeValue read_offer(std::string_view word) {
  // The seconds mostly end at the word's first "."; else it is looked for
  // in the rest of the word.
  const NumberScan seconds = scan_number(word);
  const size_t point =
      seconds.end < word.size() && word[seconds.end] == '.' ? seconds.end : word.find('.', seconds.end);
  if (point == std::string_view::npos) return TimeValue{};
  TimeValue stop{static_cast<uint32_t>(saturate32(seconds.value)), 0};
  if (point + 1 < word.size()) stop.usec = hundredths_to_usec(saturate32(scan_number(word, point + 1).value));
  return stop;
}

class StopTimes {
 public:
  // Building: every line in reading order, as qfgets hands it over. A line
  // without a number ("%d" reads none, or 0) is never looked for; a line
  // whose number has not come before gives its time to no line.
  void offer(std::string_view line) {
    int32_t n = 0;
    std::string_view word;
    Scanner(line).num(n).word(word);
    if (n == 0) return;
    next_.add(n, [&] { return offered(read_offer(word)); });
  }
  void finish() { next_.finish(); }

  // The conversion reaches every numbered line in reading order (the lines
  // offer() took, by the same reading of their numbers); getstop is then the
  // stop time of the line reached, were it a start line, and found() whether
  // a later line with its number gave it.
  void reach() { reached_ = next_.take(); }
  TimeValue getstop() const { return {reached_.sec, reached_.usec & ~kOffered}; }
  bool found() const { return (reached_.usec & kOffered) != 0; }

 private:
  // An offer is kept with the lowest bit of its microseconds set, which no
  // offer has of its own (hundredths count 10000 microseconds each): so a
  // line that no later line answers, left with Value{}, is told apart from
  // one answered with zero time.
  static constexpr uint32_t kOffered = 1;
  static TimeValue offered(TimeValue time) {
    time.usec |= kOffered;
    return time;
  }

  NextByNumber<TimeValue> next_;
  TimeValue reached_;
};

// --- Backslash codes --------------------------------------------------------

// The test for a text of nothing but brace groups reads it from its start:
// at a "{" it passes over everything up to the first "}" after it, then over
// the white space after that, and it must reach the end of the text so. A
// "{" that no "}" follows ends the test: the text is then not all groups.
enum class Braces : uint8_t { kBetween, kInGroup, kOther };

constexpr Braces brace_step(Braces at, char c) {
  if (at == Braces::kBetween) return is_space(c) ? Braces::kBetween : c == '{' ? Braces::kInGroup : Braces::kOther;
  if (at == Braces::kInGroup) return c == '}' ? Braces::kBetween : Braces::kInGroup;
  return Braces::kOther;
}

// The test is asked after each code, over the text converted so far and the
// rest of the line as it was read. The converted text ends with the code's
// "}", so the test comes to the rest between groups, if it has not failed:
// it then asks whether the rest holds groups and white space alone. For
// each place of line[from, end], that answer, read once from the end.
void groups_to_end(std::string_view line, size_t from, std::vector<char>& only) {
  only.assign(line.size() - from + 1, 1);
  char after_close = 0;  // the answer just past the nearest "}" on the right
  for (size_t i = line.size(); i-- > from;) {
    const char c = line[i];
    if (c == '}') after_close = only[i + 1 - from];
    only[i - from] = is_space(c) ? only[i + 1 - from] : c == '{' ? after_close : 0;
  }
}

enum class Coded : uint8_t { kEvent, kComment };

// Turns the codes of a start line into brace groups, one after the other
// from its first backslash `bs`; the line's text begins at `text`. Leaves
// the line as far as it was converted in `tline`: the event's text from
// `text` on, or the whole comment line, when a "p" code comes or once the
// text holds nothing but brace groups. Each code is converted once and the
// test for brace groups goes on from where it stood, so a line of many
// codes costs one pass.
Coded convert_codes(std::string_view line, size_t text, size_t bs, std::string& tline,
                    std::vector<char>& only) {
  tline.assign(line.substr(0, bs));
  Braces test = Braces::kBetween;  // over tline[text, tested)
  size_t tested = text;
  size_t only_from = std::string_view::npos;  // `only` holds line[only_from, end]
  for (size_t at = bs;;) {  // line[at] opens a code
    if (at + 1 < line.size() && line[at + 1] == 'p') {
      tline.append(line.substr(at));
      return Coded::kComment;
    }
    // The backslash becomes "{" and the white space after it goes.
    tline.push_back('{');
    at = skip_space(line, at + 1);
    const size_t close = line.find('\\', at);
    if (close == std::string_view::npos) {  // a "{" without a partner
      tline.append(line.substr(at));
      return Coded::kEvent;
    }
    tline.append(line.substr(at, close - at));
    tline.push_back('}');
    at = close + 1;

    // The text so far, and the rest of the line as it was read, which can
    // be groups and white space alone only where it begins with one of them
    // (or is empty).
    for (; tested < tline.size(); ++tested) test = brace_step(test, tline[tested]);
    if (test == Braces::kBetween && (at == line.size() || is_space(line[at]) || line[at] == '{')) {
      if (only_from == std::string_view::npos) groups_to_end(line, only_from = at, only);
      if (only[at - only_from] != 0) {
        tline.append(line.substr(at));
        return Coded::kComment;
      }
    }

    const size_t next = line.find('\\', at);
    if (next == std::string_view::npos) {
      tline.append(line.substr(at));
      return Coded::kEvent;
    }
    tline.append(line.substr(at, next - at));
    at = next;
  }
}

// The shift directive of a set code: the start time less the value written
// from the fourth byte after the code's backslash, both in hundredths; a "."
// anywhere after the value adds the hundredths that follow it. Computed in
// 64 bits.
void shift_directive(std::string& tline, const TimeValue& start, std::string_view line, size_t bs) {
  const int64_t current = int64_t{start.sec} * 100 + start.usec / 10000;
  const std::string_view from = line.substr(std::min(bs + 4, line.size()));
  int64_t value = int64_t{atol(from)} * 100;
  if (const size_t point = from.find('.'); point != std::string_view::npos) value += atol(from.substr(point + 1));
  const int64_t shift = current - value;
  const uint64_t magnitude = shift < 0 ? 0 - static_cast<uint64_t>(shift) : static_cast<uint64_t>(shift);
  tline.assign(kShift);
  tline.push_back(shift < 0 ? '-' : '+');
  append_dec(tline, static_cast<int64_t>(magnitude / 100));
  tline.push_back('.');
  append_dec(tline, static_cast<int64_t>(magnitude % 100), 2);
  tline.append(kShiftCheck);
}

}  // namespace

ReaderStatus translate_SUB(Lines& lines, Output& out, const Report& report) {
  // The stop times, from a first reading of the whole input.
  StopTimes stops;
  while (auto lin = lines.qfgets()) stops.offer(lin->text);
  stops.finish();
  // The conversion reads the input again: one that cannot go back (a pipe)
  // fails before anything is written.
  if (!lines.rewind()) {
    report.warn_at(0, kNotTwice);
    return 1;
  }

  std::string tline;
  std::vector<char> only;
  while (auto lin = lines.qfgets()) {
    const std::string_view line = tstrip(lin->text);
    const NumberScan number = scan_number(line);  // atoi
    if (number.value == 0) {
      makecomment(line, out);
      continue;
    }
    stops.reach();

    // The time, the next word: whole seconds directly followed by ".", then
    // the hundredths. The text begins at the word after it; a stop line ends
    // at its time.
    const size_t time = nextnonspc(line, number.end);
    const NumberScan seconds = scan_number(line, time);
    const size_t point = time < line.size() && is_digit(line[time]) ? seconds.end : time;
    if (point == line.size() || line[point] != '.') {
      report.warn(kNoTime);
      makecomment(line, out);
      continue;
    }
    const size_t text = nextnonspc(line, point);
    if (text == line.size()) continue;
    const TimeValue start{static_cast<uint32_t>(saturate32(seconds.value)),
                          hundredths_to_usec(atol(line.substr(point + 1)))};

    std::string_view event_text = line.substr(text);
    if (const size_t bs = line.find('\\', text); bs != std::string_view::npos) {
      // Codes converted later never bring a "sync" or "set" that the text
      // after the first backslash does not hold already.
      const std::string_view after = line.substr(bs + 1);
      if (strpos("sync", after, true) >= 0) {
        put_line(out, {});
        makecomment(kSyncPoint, out);
        put_line(out, {});
        continue;
      }
      if (strpos("set", after, true) >= 0) {
        shift_directive(tline, start, line, bs);
        put_line(out, {});
        put_line(out, {tline});
        put_line(out, {});
        continue;
      }
      if (convert_codes(line, text, bs, tline, only) == Coded::kComment) {
        makecomment(tline, out);
        continue;
      }
      event_text = std::string_view(tline).substr(text);
    }

    if (!stops.found()) report.warn(kNoStopLine);
    put_event(out, Clock::of_time(start), Clock::of_time(stops.getstop()), {kDialogue, event_text});
  }
  return 0;
}

}  // namespace quorvex
