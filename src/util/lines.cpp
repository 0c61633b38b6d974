#include "util/lines.h"

#include <algorithm>
#include <string>

namespace quorvex {

int64_t Report::line() const { return lines_ != nullptr ? lines_->number() : 0; }

void Lines::warn_once(std::string_view text) {
  if (number() > read_before_) report_.warn_at(number(), text);
}

bool Lines::read_held() {
  const bool continued = piece_of_ > ends_;
  size_t count = 0;
  // A NUL ends the line's text, as it would in a C string; the bytes after it
  // are passed over with the line.
  size_t nul = std::string::npos;
  bool started = false;
  bool line_end = false;
  for (;;) {
    const std::string_view avail = in_.available();
    if (avail.empty()) {
      if (!started) return false;
      break;
    }
    if (!started) {
      held_.clear();
      started = true;
    }
    const size_t n = std::min(avail.size(), limit_ - count);
    const char* const p = avail.data();
    size_t i = detail::find_stop(p, n);
    while (i < n && p[i] == '\0') {
      if (nul == std::string::npos) nul = count + i;
      i += 1 + detail::find_stop(p + i + 1, n - i - 1);
    }
    if (i < n) {  // a line end: CR, LF or CR LF
      line_end = true;
      held_.append(p, i);
      if (p[i] == '\r' && i + 1 < avail.size()) {
        in_.consume(i + 1 + (p[i + 1] == '\n' ? 1 : 0));
      } else {
        in_.consume(i + 1);
        if (p[i] == '\r' && in_.available().starts_with('\n')) in_.consume(1);
      }
      break;
    }
    held_.append(p, i);
    count += i;
    in_.consume(i);
    if (count >= limit_) break;
  }
  if (line_end) ++ends_;
  else piece_of_ = ends_ + 1;
  if (!line_end && count >= limit_ && !continued && !in_.available().empty()) {
    // Made once: a warning's text stays as it is while the warnings are recorded.
    if (too_long_.empty()) too_long_ = "line longer than " + std::to_string(limit_) + " bytes: the rest is read as further lines";
    warn_once(too_long_);
  }
  held_ended_ = line_end;
  if (nul != std::string::npos) {
    held_.resize(nul);
    held_ended_ = false;
    warn_once("NUL byte: the rest of the line is left out");
  }
  return true;
}

bool Lines::rewind() {
  read_before_ = std::max(read_before_, number());
  ends_ = piece_of_ = 0;
  return in_.seek(origin_);
}

}  // namespace quorvex
