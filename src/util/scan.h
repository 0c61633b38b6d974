// Formatted scanning of a line in the manner of sscanf, one conversion a
// call, so that a reader spells its pattern as the format gives it:
//
//   int32_t n = 0, r = 0;
//   Scanner(line).num(n).blank().lit('(').blank().num(r).ok();   // "%d ( %d"
//
// The C library's rules: white space in a pattern matches any amount of
// white space (none too), a conversion skips the white space before it, and
// the first mismatch ends the scan, the later fields left as they were.
// Numbers saturate at the int32 limits where sscanf's would overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/text.h"

namespace quorvex {

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  // False once a part of the pattern did not match.
  bool ok() const { return ok_; }
  // The conversions made, as sscanf counts them.
  int fields() const { return fields_; }

  Scanner& blank() {  // white space in the pattern
    if (ok_) i_ = skip_space(s_, i_);
    return *this;
  }
  Scanner& lit(char c) {  // a byte that must come next
    if (ok_ && i_ < s_.size() && s_[i_] == c) ++i_;
    else ok_ = false;
    return *this;
  }
  Scanner& num(int32_t& v) {  // %d, %ld
    if (!ok_) return *this;
    const NumberScan n = scan_number(s_, i_);
    if (!n.digits) {
      ok_ = false;
      return *this;
    }
    v = saturate32(n.value);
    i_ = n.end;
    ++fields_;
    return *this;
  }
  Scanner& word(std::string_view& w) {  // %s
    blank();
    if (!ok_ || i_ >= s_.size()) {
      ok_ = false;
      return *this;
    }
    const size_t b = i_;
    i_ = skip_word(s_, i_);
    w = s_.substr(b, i_ - b);
    ++fields_;
    return *this;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool ok_ = true;
  int fields_ = 0;
};

}  // namespace quorvex
