// A clock printed into a small buffer of its own, for handing a time to the
// line builders as a text:
//   put_event(out, TenthsClock(start), TenthsClock(stop), {"D ", text});
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/timevalue.h"

namespace quorvex {

// A count of tenths of a second as put_tenths prints it ("H:MM:SS.T0").
class TenthsClock {
 public:
  explicit TenthsClock(int64_t tenths) : size_(static_cast<size_t>(put_tenths(text_, tenths) - text_)) {}
  std::string_view view() const { return {text_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  char text_[kClockText];
  size_t size_;
};

}  // namespace quorvex
