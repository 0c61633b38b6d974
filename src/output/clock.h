// A time as an event line shows it, "H:MM:SS.FF" in hundredths, kept as
// the values it is printed from. The line builders print it straight into
// the line, so its text is written once and never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/timevalue.h"

namespace quorvex {

class Clock {
 public:
  // The most text print() writes.
  static constexpr size_t kMaxText = kClockText;

  // The four fields as "%1d:%02d:%02d.%02d" prints them (put_clock).
  static Clock of_fields(int64_t hours, int64_t minutes, int64_t seconds, int64_t hundredths) {
    return Clock(Kind::kFields, hours, minutes, seconds, hundredths);
  }
  // A count of seconds split into the fields as signed numbers divide,
  // truncating toward zero, and the hundredths as they are.
  static Clock of_seconds(int64_t seconds, int64_t hundredths) {
    return Clock(Kind::kSeconds, seconds, hundredths, 0, 0);
  }
  // A count of tenths of a second, split into the fields as signed numbers
  // divide, truncating toward zero; the hundredths are the tenths times ten.
  static Clock of_tenths(int64_t tenths) { return Clock(Kind::kTenths, tenths, 0, 0, 0); }
  // A time value at hundredths (timetostr at resolution 100).
  static Clock of_time(const TimeValue& time) { return Clock(Kind::kTime, time.sec, time.usec, 0, 0); }

  // Writes the text at `dst`, which has room for kMaxText bytes; returns its end.
  // Inline, so that where the clock is made in sight of the call its kind
  // is known and only that kind's printer stays, which prints the usual
  // times (below ten hours) inline too.
  [[gnu::always_inline]] char* print(char* dst) const {
    switch (kind_) {
      case Kind::kFields:
        return put_clock(dst, a_, b_, c_, d_);
      case Kind::kSeconds:
        return put_clock(dst, a_ / 3600, a_ / 60 % 60, a_ % 60, b_);
      case Kind::kTenths:
        return print_tenths(dst, a_);
      case Kind::kTime:
        break;
    }
    // timetostr's own short form, printed here rather than copied from its buffer.
    if (static_cast<uint64_t>(a_) < 36000 && static_cast<uint64_t>(b_) < 1000000)
      return detail::put_short_seconds(dst, static_cast<uint32_t>(a_), (static_cast<uint32_t>(b_) * 100 + 50) / 1000000);
    return print_long_time(dst);
  }

  // True when this time is before `other`: two time values by their
  // microseconds (a stop 1.001 s before a start 1.004 s is told, though both
  // print 1.00), any other two as printed. Tenths, or seconds and hundredths
  // from 32-bit fields, compare in 64 bits without rounding.
  bool before(const Clock& other) const {
    if (kind_ == other.kind_ && kind_ == Kind::kTenths) return a_ < other.a_;
    if (kind_ == other.kind_ && kind_ == Kind::kSeconds && is32(a_) && is32(b_) && is32(other.a_) && is32(other.b_))
      return a_ * 100 + b_ < other.a_ * 100 + other.b_;
    if (kind_ == other.kind_ && kind_ == Kind::kTime) return a_ * 1000000 + b_ < other.a_ * 1000000 + other.b_;
    return hundredths() < other.hundredths();
  }

 private:
  enum class Kind : uint8_t { kFields, kSeconds, kTenths, kTime };
  [[gnu::always_inline]] static char* print_tenths(char* dst, int64_t tenths) {
    if (static_cast<uint64_t>(tenths) < 360000) {
      const auto t = static_cast<uint32_t>(tenths);
      return detail::put_short_seconds(dst, t / 10, t % 10 * 10);
    }
    return put_clock(dst, tenths / 36000, (tenths / 600) % 60, (tenths / 10) % 60, (tenths % 10) * 10);
  }
  // A time value of ten hours or more, as timetostr prints it.
  [[gnu::noinline]] char* print_long_time(char* dst) const {
    TimeText text;
    const std::string_view s = timetostr({static_cast<uint32_t>(a_), static_cast<uint32_t>(b_)}, text, 100);
    std::memcpy(dst, s.data(), s.size());
    return dst + s.size();
  }
  // The time in hundredths, as print() shows it; wide enough for any fields.
  __extension__ using Wide = __int128;
  static constexpr bool is32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
  Wide hundredths() const {
    switch (kind_) {
      case Kind::kFields:
        // Fields of 32 bits, as the readers give them, sum up in 64 bits.
        if (is32(a_) && is32(b_) && is32(c_) && is32(d_)) return Wide{((a_ * 60 + b_) * 60 + c_) * 100 + d_};
        return ((Wide{a_} * 60 + b_) * 60 + c_) * 100 + d_;
      case Kind::kSeconds:
        return Wide{a_} * 100 + b_;
      case Kind::kTenths:
        return Wide{a_} * 10;
      case Kind::kTime:
        break;
    }
    // Seconds and microseconds come from 32-bit fields: 64 bits hold them.
    return Wide{a_ * 100 + (b_ * 100 + 50) / 1000000};
  }
  Clock(Kind kind, int64_t a, int64_t b, int64_t c, int64_t d) : kind_(kind), a_(a), b_(b), c_(c), d_(d) {}
  Kind kind_;
  int64_t a_, b_, c_, d_;
};

}  // namespace quorvex
