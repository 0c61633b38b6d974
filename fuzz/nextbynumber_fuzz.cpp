// libFuzzer target for NextByNumber: for any sequence of numbers, the
// answers must be next_by_number_plain's, and a value must be asked for
// wherever its number came before (and only there from 0 to 2^20 - 1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "util/nextbynumber.h"

using namespace quorvex;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Halves that meet often: numbers alike in one half and not in the other,
// and on either side of 2^20 (high halves 0xF and 0x10).
constexpr uint32_t kHalves[8] = {0, 1, 0xF, 0x7FFF, 0x8000, 0xFFFF, 0x10, 0x1234};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes an entry: the halves of its number, each one of kHalves or
  // the byte itself, so numbers repeat and share halves.
  std::vector<std::pair<int32_t, int>> entries;
  for (size_t i = 0; i + 1 < size && entries.size() < 4000; i += 2) {
    const auto half = [](uint8_t b) { return b < 128 ? kHalves[b % 8] : uint32_t{b} * 0x0101u; };
    const uint32_t n = half(data[i]) << 16 | half(data[i + 1]);
    entries.push_back({static_cast<int32_t>(n), static_cast<int>(entries.size()) + 1});
  }
  NextByNumber<int> next;
  std::set<int32_t> added;
  for (const auto& [number, value] : entries) {
    bool asked = false;
    next.add(number, [&asked, value = value] {
      asked = true;
      return value;
    });
    const bool before = !added.insert(number).second;
    if (before && !asked) fail("a value not asked for where its number came before");
    if (asked && !before && number >= 0 && number < (1 << 20)) fail("a value asked for that is nobody's answer");
  }
  next.finish();
  const std::vector<int> want = next_by_number_plain(entries);
  for (size_t i = 0; i < entries.size(); ++i)
    if (next.take() != want[i]) fail("an answer is not the plain one");
  if (next.take() != 0) fail("an answer past the last entry");
  return 0;
}
