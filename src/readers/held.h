// TurboTitle's held event line (.tts and .tt alike): an event line held back
// before it is written, so that the line after it may still cut its stop
// time; lines written meanwhile overtake it.
//
//   HeldEvent held;
//   held.hold("0:00:01.00", "0:00:05.00", {"{A} one"});
//   makecomment("Note", out);           // "# Note\n" goes out first
//   held.cut_stop("0:00:03.00");        // the next event starts earlier
//   held.write(out);                    // "0:00:01.00 0:00:03.00 {A} one\n"
//
// The line is kept as it will be written, and written with put_line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "output/output.h"
#include "util/bytes.h"
#include "util/timevalue.h"

namespace quorvex {

// The time typed in a stop field: from its first byte that is not a blank,
// three runs of digits each with the one byte after it (the separator,
// whatever it is), then the fraction: blanks, a sign and digits. It never
// runs past the field.
struct TypedTime {
  size_t begin = 0;
  size_t end = 0;
};
TypedTime typed_time(std::string_view field);

class HeldEvent {
 public:
  bool held() const { return held_; }

  // An event line as put_event writes it: start, a blank, stop, a blank,
  // then the pieces of the rest.
  void hold(std::string_view start, std::string_view stop, std::initializer_list<std::string_view> rest) {
    size_t n = start.size() + 1 + stop.size() + 1;
    for (const std::string_view piece : rest) n += piece.size();
    char* p = room(n);
    p = copy(p, start);
    *p++ = ' ';
    p = copy(p, stop);
    *p++ = ' ';
    for (const std::string_view piece : rest) p = copy(p, piece);
    keep(n, start.size() + 1, stop.size());
  }
  // An event line that ends with its stop: start, a blank, stop.
  void hold_times(std::string_view start, std::string_view stop) {
    const size_t n = start.size() + 1 + stop.size();
    char* p = room(n);
    p = copy(p, start);
    *p++ = ' ';
    copy(p, stop);
    keep(n, start.size() + 1, stop.size());
  }
  // A line passed on as it is: it has no stop to cut.
  void hold_plain(std::string_view line) {
    copy(room(line.size()), line);
    keep(line.size(), 0, 0);
  }

  // Replaces the time typed in the held line's stop (typed_time) by `time`;
  // what the stop field holds around it stays. A plain line, or nothing
  // held, stays as it is.
  void cut_stop(std::string_view time);

  // The held event's times as values, and the input line it came from, so
  // that write() tells of an event that stops before it starts. Given after
  // hold(); the next hold forgets them. A stop cut by value moves with its
  // text, printed in hundredths.
  void set_times(const TimeValue& start, const TimeValue& stop, int64_t line) {
    start_ = start;
    stop_ = stop;
    line_ = line;
    timed_ = true;
  }
  void cut_stop(const TimeValue& time);

  // Writes the held line, if there is one; then nothing is held.
  void write(Output& out);

 private:
  // Space for the n bytes of a new line; what the buffer held goes.
  char* room(size_t n) {
    if (text_.size() < n) text_.resize(n);
    return text_.data();
  }
  static char* copy(char* p, std::string_view s) { return copy_bytes(p, s.data(), s.size()); }
  void keep(size_t size, size_t stop_at, size_t stop_size) {
    size_ = size;
    stop_at_ = stop_at;
    stop_size_ = stop_size;
    held_ = true;
    timed_ = false;
  }

  bool held_ = false;
  // The held line, without its line end, in the first size_ bytes. The
  // buffer only grows, so that a line allocates only when it is the
  // longest so far.
  std::string text_;
  size_t size_ = 0;
  // Where its stop field lies; empty for a line with nothing to cut.
  size_t stop_at_ = 0;
  size_t stop_size_ = 0;
  // Its times, when set_times() gave them.
  bool timed_ = false;
  TimeValue start_, stop_;
  int64_t line_ = 0;
};

}  // namespace quorvex
