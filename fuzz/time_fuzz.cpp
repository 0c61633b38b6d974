// libFuzzer target for strtotime, timetostr and cmptime. The first byte
// picks a resolution (printable selectors keep seeds readable: "0" is 100),
// the rest is the time text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "util/timevalue.h"

using namespace quorvex;

namespace {

constexpr int64_t kResolutions[16] = {
    100,     10,   1000, 10000, 1,    0,      -1,     3, 7, 1000000, 4294, 4295,
    std::numeric_limits<int64_t>::max(), 32767, -32768, 100000,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int64_t res = kResolutions[data[0] & 15];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TimeValue t{12345, 678};
  const int r = strtotime(text, t, res);
  if (r < 0 || r > 2) std::abort();
  if (r != 0 && t.usec != 0) std::abort();
  if (r == 0 && t.usec >= 1000000) std::abort();

  // A printed time parses back to the same seconds and, at resolutions no
  // finer than microseconds, prints back to the same text.
  TimeText a, b;
  for (int64_t pr : {res, int64_t{100}}) {
    if (pr <= 0) continue;
    const std::string_view printed = timetostr(t, a, pr);
    if (printed.size() >= sizeof a.data) std::abort();
    TimeValue u;
    if (strtotime(printed, u, pr) != 0 || u.sec != t.sec) std::abort();
    if (pr <= 1000000 && timetostr(u, b, pr) != printed) std::abort();
  }

  const TimeValue later{t.sec, t.usec + 1};
  if (cmptime(t, t) != 0 || cmptime(t, later) != -1 || cmptime(later, t) != 1) std::abort();
  return 0;
}
