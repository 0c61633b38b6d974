/*
 * Swaps the stop time inside a line already laid out as text: typed_time() finds the bytes,
 * cut_stop() replaces them and updates the sizes, and write() lets the line go once.
 */
#include "readers/held.h"

#include <cstring>

#include "output/lines.h"
#include "util/text.h"

namespace quorvex {

TypedTime typed_time(std::string_view field) {
  const size_t begin = skip_space(field, 0);
  size_t i = begin;
  // In " 0:00:05.00" the three rounds end behind the ".", at 9; the fraction's digits then take
  // the end to 11.
  for (int f = 0; f < 3 && i < field.size(); ++f) {
    while (i < field.size() && is_digit(field[i])) ++i;
    if (i < field.size()) ++i;  // the separator
  }
  i = skip_space(field, i);
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  while (i < field.size() && is_digit(field[i])) ++i;
  return {begin, i};
}

void HeldEvent::cut_stop(std::string_view time) {
  if (!held_ || stop_size_ == 0) return;
  const TypedTime typed = typed_time(std::string_view(text_.data() + stop_at_, stop_size_));
  const size_t at = stop_at_ + typed.begin;
  const size_t typed_size = typed.end - typed.begin;
  const size_t after = size_ - (at + typed_size);  // the bytes behind the time
  const size_t n = size_ - typed_size + time.size();
  // Growing may move the buffer, so p is taken afterwards, and `time` must not point into text_.
  if (text_.size() < n) text_.resize(n);
  char* const p = text_.data();
  // The tail moves first: a longer time would overwrite its start.
  std::memmove(p + at + time.size(), p + at + typed_size, after);
  copy(p + at, time);
  stop_size_ = stop_size_ - typed_size + time.size();
  size_ = n;
}

void HeldEvent::cut_stop(const TimeValue& time) {
  if (!held_ || stop_size_ == 0) return;
  TimeText tmp;
  cut_stop(timetostr(time, tmp, 100));
  // Keeps the check in write() in step with the new text.
  stop_ = time;
}

void HeldEvent::write(Output& out) {
  if (!held_) return;
  if (timed_ && stops_before_start(Clock::of_time(start_), Clock::of_time(stop_)))
    tell_stop_before_start(out.report(), line_);
  put_line(out, {std::string_view(text_.data(), size_)});
  held_ = false;
}

}  // namespace quorvex
