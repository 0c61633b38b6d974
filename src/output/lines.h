// The lines every reader writes: plain lines, comment lines, event lines and
// "#D" style directives. Each is built straight into the output's block and
// echoed once, so a reader only names the pieces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "output/clock.h"
#include "output/output.h"
#include "util/bytes.h"

namespace quorvex {

// The warning for an event line that stops before it starts.
inline constexpr std::string_view kStopBeforeStart = "stop time before start time";
// The directive field of a dialogue event, in front of its text.
inline constexpr std::string_view kDialogue = "D ";

// "# " + text + "\n": a comment line.
void makecomment(std::string_view text, Output& out);

// Room in the output for one line of at most `n` bytes, filled in place and
// handed over, echoed, by commit(). The builders below are its only users:
// nothing else is written to the output while a room is open.
class LineRoom {
 public:
  LineRoom(Output& out, size_t n) : out_(out), begin_(out.room(n)) {}
  LineRoom(const LineRoom&) = delete;
  LineRoom& operator=(const LineRoom&) = delete;
  char* begin() const { return begin_; }
  // Hands over the bytes from begin() to `end`.
  void commit(const char* end) { out_.commit(static_cast<size_t>(end - begin_)); }

 private:
  Output& out_;
  char* begin_;
};

// The one check of an event's times: an event line that stops before it
// starts is told about (tell_stop_before_start), unless its input line was
// told about already.
inline bool stops_before_start(const Clock& start, const Clock& stop) { return stop.before(start); }
// Out of line, so that the event builders stay small enough to be inlined
// where their times' kinds are known.
[[gnu::cold]] void tell_stop_before_start(const Report& report, int64_t line);

// The pieces, then "\n", as one line written in place. Inline: a reader's
// call names its pieces, so the loop unrolls.
inline void put_line(Output& out, std::initializer_list<std::string_view> pieces) {
  size_t n = 1;
  for (std::string_view s : pieces) n += s.size();
  LineRoom line(out, n);
  char* p = line.begin();
  for (std::string_view s : pieces) p = copy_bytes(p, s.data(), s.size());
  *p++ = '\n';
  line.commit(p);
}

// An event line: a label (such as "# " for an event kept as a comment), the
// start time, a blank, the stop time, a blank, then the rest (the reader's
// directive field and the text) and "\n". The times are printed straight
// into the line; always inline, so that where the clocks are made in sight
// of the call only their kinds' printers stay.
[[gnu::always_inline]] inline void put_event(Output& out, std::string_view label, const Clock& start,
                                             const Clock& stop, std::initializer_list<std::string_view> rest) {
  if (label.empty() && stops_before_start(start, stop)) tell_stop_before_start(out.report(), out.report().line());
  size_t n = label.size() + 2 * Clock::kMaxText + 3;
  for (std::string_view s : rest) n += s.size();
  LineRoom line(out, n);
  char* p = copy_bytes(line.begin(), label.data(), label.size());
  p = start.print(p);
  *p++ = ' ';
  p = stop.print(p);
  *p++ = ' ';
  for (std::string_view s : rest) p = copy_bytes(p, s.data(), s.size());
  *p++ = '\n';
  line.commit(p);
}
[[gnu::always_inline]] inline void put_event(Output& out, const Clock& start, const Clock& stop,
                                             std::initializer_list<std::string_view> rest) {
  put_event(out, std::string_view(), start, stop, rest);
}

// A "#D" style directive, built field by field:
//   StyleDirective d(1);                 // "#D1 "
//   d.flag("SB").letter("J", 'C').number("HL", 5);
//   d.put(out, "[Main]");               // "#D1 SBJCHL5 [Main]\n"
class StyleDirective {
 public:
  explicit StyleDirective(int64_t slot);
  // Text as it is, such as "SB".
  StyleDirective& flag(std::string_view text);
  // A key and a one-letter value, such as "JC".
  StyleDirective& letter(std::string_view key, char value);
  // A key and a decimal value, such as "HL5".
  StyleDirective& number(std::string_view key, int64_t value);
  // The directive, then a blank and `tail` (the style's name), and "\n".
  void put(Output& out, std::string_view tail);

 private:
  std::string text_;
};

}  // namespace quorvex
