// Line input shared by every reader.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/bytemask.h"
#include "util/instream.h"

namespace quorvex {

// The line limit every reader passes to qfgets.
inline constexpr int32_t kLineLimit = 16384;

// Reads one line of at most `limit` bytes (the line end counts, stored as a
// single "\n" whatever it was: CR, LF or CR LF). A longer line is handed over
// in pieces of `limit` bytes without a line feed. Returns false, leaving
// `buf` as it was, when the stream was at its end (or failed) before the
// first byte. A limit below 1 is taken as 1 so that every call makes progress.
bool qfgets(std::string& buf, int32_t limit, InStream& in);

// A line handed over in place: writable bytes that stay valid until the next
// read from the stream they came from.
class LineRef {
 public:
  LineRef() = default;
  LineRef(char* data, size_t size) : data_(data), size_(size) {}
  char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char& operator[](size_t i) const { return data_[i]; }
  operator std::string_view() const { return {data_, size_}; }
  std::string_view view() const { return {data_, size_}; }
  // The part of this line that `part`, a view into it, covers.
  LineRef part(std::string_view part) const { return {data_ + (part.data() - data_), part.size()}; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

// The same lines as qfgets, without copying them where it can: `line` refers
// to the line inside the stream's own buffer when it lies whole there (nearly
// always), else to a copy made in `spare`. Returns false, leaving `line` as it
// was, at the end of the stream. The line's "\n" is written over its line end
// in the buffer, and whatever the reader changes stays there too, so a stream
// read this way is not read again by seeking back over those lines (that is
// what qfgets_view is for).
bool qfgets(LineRef& line, std::string& spare, int32_t limit, InStream& in);

// The same lines again, read only, for a reader that seeks back over them:
// the buffer is left as it was. A line that lies whole in the buffer comes
// without its line end; one copied into `spare` keeps its "\n". Trimmed,
// either is the line qfgets hands over, trimmed.
inline bool qfgets_view(std::string_view& line, std::string& spare, int32_t limit, InStream& in);

// The common case of a line read in place is inline: it is the one call
// every reader makes on every line.
namespace detail {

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

// Where a line lies whole in the buffer, ends in LF or CR LF and holds no
// NUL (nearly every line), its length with the line end; else 0.
inline size_t whole_line(std::string_view avail, size_t max) {
  const size_t n = std::min(avail.size(), max);
  const char* p = avail.data();
  const size_t i = find_stop(p, n);
  // A CR must have the byte after it buffered, to tell CR LF from CR.
  if (i < n && (p[i] == '\n' || (p[i] == '\r' && i + 1 < avail.size()))) return i + 1;
  return 0;
}

// Bytes the line end of a whole line of `len` bytes takes in the input.
inline size_t consumed(std::string_view avail, size_t len) {
  return len + (avail[len - 1] == '\r' && avail[len] == '\n' ? 1 : 0);
}

inline size_t line_limit(int32_t limit) { return static_cast<size_t>(std::max<int32_t>(limit, 1)); }

bool qfgets_into_spare(LineRef& line, std::string& spare, int32_t limit, InStream& in);

}  // namespace detail

namespace detail {

inline bool take_whole_line(LineRef& line, InStream& in, std::string_view avail, size_t end, size_t n) {
  // A CR must have the byte after it buffered, to tell CR LF from CR.
  if (end >= n || !(avail[end] == '\n' || (avail[end] == '\r' && end + 1 < avail.size()))) return false;
  const size_t used = consumed(avail, end + 1);
  char* const p = in.writable_data();
  p[end] = '\n';
  in.consume(used);
  in.count_line_end();
  line = LineRef(p, end + 1);
  return true;
}

}  // namespace detail

inline bool qfgets(LineRef& line, std::string& spare, int32_t limit, InStream& in) {
  const std::string_view avail = in.available();
  const size_t n = std::min(avail.size(), detail::line_limit(limit));
  if (detail::take_whole_line(line, in, avail, detail::find_stop(avail.data(), n), n)) return true;
  return detail::qfgets_into_spare(line, spare, limit, in);
}


inline bool qfgets_view(std::string_view& line, std::string& spare, int32_t limit, InStream& in) {
  const std::string_view avail = in.available();
  if (const size_t len = detail::whole_line(avail, detail::line_limit(limit)); len != 0) {
    in.consume(detail::consumed(avail, len));
    in.count_line_end();
    line = avail.substr(0, len - 1);
    return true;
  }
  if (!qfgets(spare, limit, in)) return false;
  line = spare;
  return true;
}

}  // namespace quorvex
