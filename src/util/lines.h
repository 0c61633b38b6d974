// The line reader every reader reads its input through:
//
//   Lines lines(in, report);
//   while (auto line = lines.qfgets()) convert(line->text);
//
// A line ends at CR, LF or CR LF; its text comes without the line end, and
// `ended` tells whether one closed it (where qfgets stores its "\n"). A line
// longer than the limit (16,384 bytes, the line end counted) comes in pieces
// of that many bytes, each without a line end but the last; a NUL ends a
// line's text, and the bytes after it up to the line end are passed over.
// Both are told to the report, once per line.
//
// A line's text stays valid until the next line is asked for. Lines are read
// only, so the input can be read again from its start (rewind()); a reader
// that edits its line in place asks for a writable one (qfgets_writable()),
// and does not read its input again.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/bytemask.h"
#include "util/instream.h"
#include "util/report.h"

namespace quorvex {

// The line limit every reader reads with.
inline constexpr int32_t kLineLimit = 16384;

struct Line {
  std::string_view text;  // without its line end
  bool ended = false;     // a line end closed it: qfgets' "\n"
};

// A line's bytes that a reader may change where they stand.
class WritableText {
 public:
  WritableText() = default;
  WritableText(char* data, size_t size) : data_(data), size_(size) {}
  char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char& operator[](size_t i) const { return data_[i]; }
  std::string_view view() const { return {data_, size_}; }
  // The part of this text that `part`, a view into it, covers.
  WritableText part(std::string_view part) const { return {data_ + (part.data() - data_), part.size()}; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

struct WritableLine {
  WritableText text;
  bool ended = false;
};

namespace detail {

constexpr bool is_stop(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// Index of the first line end or NUL in p[0, n), or n. The three stop bytes
// are all below 14, and other control bytes are rare in scripts, so one
// unsigned comparison per 16 bytes finds the candidates, checked one by one.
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

}  // namespace detail

class Lines {
 public:
  // Reads `in` from where it stands; warnings about its lines go to `report`,
  // which names the line handed over last from now on.
  Lines(InStream& in, Report& report, int32_t limit = kLineLimit)
      : in_(in), report_(report), limit_(static_cast<size_t>(std::max<int32_t>(limit, 1))), origin_(in.tell()) {
    report_.count_from(this);
  }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // The next line, or nothing at the end of the input (or after a read fault).
  std::optional<Line> qfgets() {
    const std::string_view avail = in_.available();
    if (const size_t len = whole_line(avail); len != 0) return Line{avail.substr(0, len - 1), true};
    if (!read_held()) return std::nullopt;
    return Line{held_text(), held_ended_};
  }
  // The same line, its bytes writable until the next line is asked for.
  std::optional<WritableLine> qfgets_writable() {
    const std::string_view avail = in_.available();
    char* const p = in_.writable_data();
    if (const size_t len = whole_line(avail); len != 0) return WritableLine{{p, len - 1}, true};
    if (!read_held()) return std::nullopt;
    return WritableLine{{held_.data(), held_text().size()}, held_ended_};
  }

  // The number of the line handed over last, from 1; every piece of a long
  // line has its line's number. 0 before the first.
  int64_t number() const { return std::max(ends_, piece_of_); }

  // Goes back to where reading began, to read the same lines again, with
  // their numbers; what was told about them is not told again. False when
  // the input cannot go back (a pipe).
  bool rewind();

 private:
  // Where the next line lies whole in the buffer, ends in LF or CR LF (or
  // CR with the byte after it buffered, to tell CR from CR LF) and holds no
  // NUL, as nearly every line does: it is taken, and its length with one
  // byte for the line end returned. Else 0, and nothing taken.
  size_t whole_line(std::string_view avail) {
    const size_t n = std::min(avail.size(), limit_);
    const char* const p = avail.data();
    const size_t i = detail::find_stop(p, n);
    if (i >= n || !(p[i] == '\n' || (p[i] == '\r' && i + 1 < avail.size()))) return 0;
    // A line of its own text alone is empty: it is then taken from the held copy.
    in_.consume(i + 1 + (p[i] == '\r' && p[i + 1] == '\n' ? 1 : 0));
    ++ends_;
    return i + 1;
  }
  // The general case, a line copied into held_: one cut by the end of the
  // buffered bytes or by the limit, a NUL inside it, or a CR whose LF is not
  // buffered yet. False at the end of the input.
  bool read_held();
  std::string_view held_text() const { return {held_.data(), held_.size()}; }
  void warn_once(std::string_view text);

  InStream& in_;
  Report& report_;
  size_t limit_;
  int64_t origin_;
  // Counting costs one increment a line: a piece records its line's number,
  // which the line end after it reaches.
  int64_t ends_ = 0;          // line ends passed
  int64_t piece_of_ = 0;      // the line of the last piece handed over without its end
  int64_t read_before_ = 0;   // lines handed over before the last rewind
  std::string held_;          // a line that does not lie whole in the buffer, without its end
  bool held_ended_ = false;
  std::string too_long_;      // the warning for a line longer than the limit
};

}  // namespace quorvex
