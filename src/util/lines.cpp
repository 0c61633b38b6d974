#include "util/lines.h"

#include <algorithm>
#include <bit>

#include "util/bytemask.h"
#include "util/instream.h"

namespace quorvex {

namespace {

constexpr bool is_stop(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// Index of the first line end or NUL in p[0, n), or n. The three stop bytes
// are all below 14, and other control bytes are rare in scripts, so one
// unsigned comparison per 16 bytes finds the candidates, checked one by one.
// Lines of a typical script fit in one or two 32-byte steps, so the loop
// exit is rarely mispredicted more than once a line.
[[gnu::always_inline]] inline size_t find_stop(const char* p, size_t n) {
  const auto first_stop = [p](size_t at, uint32_t mask) {
    for (; mask != 0; mask &= mask - 1) {
      const size_t k = at + static_cast<size_t>(std::countr_zero(mask));
      if (is_stop(p[k])) return k;
    }
    return std::string::npos;
  };
  size_t i = 0;
  for (; i + 2 * kMaskBytes <= n; i += 2 * kMaskBytes) {
    if (const uint32_t mask = at_most_mask(p + i, '\r') | at_most_mask(p + i + kMaskBytes, '\r') << kMaskBytes;
        mask != 0) {
      if (const size_t k = first_stop(i, mask); k != std::string::npos) return k;
    }
  }
  if (i + kMaskBytes <= n) {
    if (const uint32_t mask = at_most_mask(p + i, '\r'); mask != 0) {
      if (const size_t k = first_stop(i, mask); k != std::string::npos) return k;
    }
    i += kMaskBytes;
  }
  while (i < n && !is_stop(p[i])) ++i;
  return i;
}

// The general case: a line cut by the end of the buffered bytes or by the
// limit, a NUL inside the line, or a CR whose LF is not buffered yet.
[[gnu::noinline]] bool qfgets_slow(std::string& buf, size_t max, InStream& in) {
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
    size_t i = find_stop(p, n);
    while (i < n && p[i] == '\0') {
      if (nul == std::string::npos) nul = count + i;
      i += 1 + find_stop(p + i + 1, n - i - 1);
    }
    if (i < n) {  // a line end, stored as one "\n"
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
  if (nul != std::string::npos) buf.resize(nul);
  return true;
}

}  // namespace

namespace {

// Where a line lies whole in the buffer, ends in LF or CR LF and holds no
// NUL (nearly every line), its length with the line end; else 0.
size_t whole_line(std::string_view avail, size_t max) {
  const size_t n = std::min(avail.size(), max);
  const char* p = avail.data();
  const size_t i = find_stop(p, n);
  if (i < n && p[i] != '\0' && i + 1 < avail.size()) return i + 1;
  return 0;
}

// Bytes the line end of a whole line of `len` bytes takes in the input.
size_t consumed(std::string_view avail, size_t len) {
  return len + (avail[len - 1] == '\r' && avail[len] == '\n' ? 1 : 0);
}

size_t line_limit(int32_t limit) { return static_cast<size_t>(std::max<int32_t>(limit, 1)); }

}  // namespace

bool qfgets(std::string& buf, int32_t limit, InStream& in) {
  const size_t max = line_limit(limit);
  const std::string_view avail = in.available();
  if (const size_t len = whole_line(avail, max); len != 0) {
    buf.clear();  // clear + append copies more cheaply than assign, which must allow for overlap
    buf.append(avail.data(), len);
    buf[len - 1] = '\n';
    in.consume(consumed(avail, len));
    return true;
  }
  return qfgets_slow(buf, max, in);
}

bool qfgets(LineRef& line, std::string& spare, int32_t limit, InStream& in) {
  const size_t max = line_limit(limit);
  const std::string_view avail = in.available();
  if (const size_t len = whole_line(avail, max); len != 0) {
    const size_t used = consumed(avail, len);
    char* p = in.writable_data();
    p[len - 1] = '\n';
    in.consume(used);
    line = LineRef(p, len);
    return true;
  }
  if (!qfgets_slow(spare, max, in)) return false;
  line = LineRef(spare.data(), spare.size());
  return true;
}

}  // namespace quorvex
