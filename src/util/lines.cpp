#include "util/lines.h"

#include <algorithm>
#include <string>

#include "util/instream.h"

namespace quorvex {

namespace {

// What the line readers find in a line is told once, on its first reading.
void warn_line(InStream& in, std::string_view text) {
  if (in.first_reading()) in.warn(text);
}

// The general case: a line cut by the end of the buffered bytes or by the
// limit, a NUL inside the line, or a CR whose LF is not buffered yet.
[[gnu::noinline]] bool qfgets_slow(std::string& buf, size_t max, InStream& in) {
  const bool continued = in.inside_line();
  size_t count = 0;
  // A NUL ends the line's text, as it would in a C string; the bytes after it
  // are consumed with the line.
  size_t nul = std::string::npos;
  bool started = false;
  for (;;) {
    std::string_view avail = in.available();
    if (avail.empty()) {
      if (!started) return false;
      break;
    }
    if (!started) {
      buf.clear();
      started = true;
    }
    const size_t n = std::min(avail.size(), max - count);
    const char* p = avail.data();
    size_t i = detail::find_stop(p, n);
    while (i < n && p[i] == '\0') {
      if (nul == std::string::npos) nul = count + i;
      i += 1 + detail::find_stop(p + i + 1, n - i - 1);
    }
    if (i < n) {  // a line end, stored as one "\n"
      in.count_line_end();
      buf.append(p, i + 1);
      buf.back() = '\n';
      if (p[i] == '\r' && i + 1 < avail.size()) {
        in.consume(i + 1 + (p[i + 1] == '\n' ? 1 : 0));
      } else {
        in.consume(i + 1);
        if (p[i] == '\r' && in.peekc() == '\n') in.consume(1);
      }
      break;
    }
    buf.append(p, i);
    count += i;
    in.consume(i);
    if (count >= max) break;
  }
  if (buf.empty() || buf.back() != '\n') {
    in.count_line_piece();
    if (count >= max && !continued && in.peekc() >= 0)
      warn_line(in, "line longer than " + std::to_string(max) + " bytes: the rest is read as further lines");
  }
  if (nul != std::string::npos) {
    buf.resize(nul);
    warn_line(in, "NUL byte: the rest of the line is left out");
  }
  return true;
}

}  // namespace

bool qfgets(std::string& buf, int32_t limit, InStream& in) {
  const size_t max = detail::line_limit(limit);
  const std::string_view avail = in.available();
  if (const size_t len = detail::whole_line(avail, max); len != 0) {
    buf.clear();  // clear + append copies more cheaply than assign, which must allow for overlap
    buf.append(avail.data(), len);
    buf[len - 1] = '\n';
    in.consume(detail::consumed(avail, len));
    in.count_line_end();
    return true;
  }
  return qfgets_slow(buf, max, in);
}

bool detail::qfgets_into_spare(LineRef& line, std::string& spare, int32_t limit, InStream& in) {
  if (!qfgets_slow(spare, detail::line_limit(limit), in)) return false;
  line = LineRef(spare.data(), spare.size());
  return true;
}

}  // namespace quorvex
