// libFuzzer target for one reader entry point, chosen at build time:
// FUZZ_READER names it, FUZZ_STATUS_OK is a predicate on its status.
// The input bytes are the script; the reader writes to memory with the echo
// on, so the console path runs too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/sink.h"

using namespace quorvex;

namespace {

// What each reader may return (its status table).
[[maybe_unused]] constexpr bool zero_only(int16_t s) { return s == 0; }
[[maybe_unused]] constexpr bool count(int16_t s) { return s >= 0; }
[[maybe_unused]] constexpr bool block_status(int16_t s) { return s == 0 || s == 1; }
[[maybe_unused]] constexpr bool zeg_status(int16_t s) { return (s >= 0 && s <= 7) || s == 100; }

void run(std::string_view input, int16_t format) {
  InStream in = InStream::from_memory(input);
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  Output out(file, console, true);
  fmt = format;
  showlines = 1;
  const int16_t status = FUZZ_READER(in, out);
  if (!FUZZ_STATUS_OK(status)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_BOTH_FORMATS
  // The TurboTitle reader reads the format number: ".tts" is 0, ".tt" is 1.
  run(input, 0);
  run(input, 1);
#else
  run(input, 0);
#endif
  return 0;
}
