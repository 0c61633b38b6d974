// Memory that runs out in the middle of a conversion, played by an
// allocator that fails one allocation, the first, the second, ... of a
// conversion (as a large request fails where small ones still pass): in every format
// the conversion then ends with std::bad_alloc, the one memory fault the
// program and the library turn into "not enough memory to convert it" and
// the library's memory error. It never ends as if the input had ended. The
// ZeroG reader alone answers for itself, and only where its name tables
// cannot be had, before it reads any input ("Memory error!", status 100).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "library/convert.h"
#include "library/formats.h"
#include "support/files.h"

namespace {

// The allocation that fails, counted from 1 (0: none), and the count so far.
std::atomic<long> failing{0};
std::atomic<long> allocations_made{0};

void* allocate(std::size_t n, std::size_t alignment) {
  if (++allocations_made == failing.load()) throw std::bad_alloc();
  if (n == 0) n = 1;
  void* p = alignment <= alignof(std::max_align_t) ? std::malloc(n)
                                                   : std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace quorvex {
namespace {

struct Conversion {
  bool out_of_memory = false;  // std::bad_alloc came out
  long allocations = 0;        // made by the conversion
  ReaderStatus status = 0;
  std::string file, console;
};

// Converts `input` as `format`; allocation number `fail` of the conversion
// fails (0: none does).
Conversion convert(const Format& format, const std::string& input, long fail) {
  InStream in = InStream::from_memory(input);
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  Diagnostics found;
  Conversion r;
  allocations_made = 0;
  failing = fail;
  try {
    r.status = convert_stream(format, in, file, console, true, found);
  } catch (const std::bad_alloc&) {
    r.out_of_memory = true;
  }
  failing = 0;
  r.allocations = allocations_made.load();
  if (!r.out_of_memory) {
    r.file = file.take_contents();
    r.console = console.take_contents();
  }
  return r;
}

TEST(MemoryFaults, EveryFormatEndsWithTheOneMemoryFault) {
  for (const Format& format : formats) {
    SCOPED_TRACE(std::string(format.extension));
    // The example script of the format, twice over, so that the reader's
    // own allocations come after its first lines.
    std::string example;
    for (const std::string_view name : {"trailer.tts", "lecture.tt", "pilot.pjs", "credits.tim", "opening.pan",
                                        "station.sb", "concert.zeg", "market.scr", "talk.ssa", "harbour.sub"}) {
      const size_t dot = name.find('.');
      if (name.substr(dot + 1) == format.extension)
        example = test_support::read_file(std::string(QUORVEX_SOURCE_DIR) + "/examples/" + std::string(name));
    }
    ASSERT_FALSE(example.empty());
    const std::string input = example + example;
    convert(format, input, 0);  // once for what is allocated once in a run
    const Conversion whole = convert(format, input, 0);
    ASSERT_FALSE(whole.out_of_memory);
    const long needed = whole.allocations;
    bool tables_failed = false;
    for (long fail = 1; fail <= needed; ++fail) {
      SCOPED_TRACE(fail);
      const Conversion cut = convert(format, input, fail);
      if (cut.out_of_memory) continue;
      // Only ZeroG's name tables, before any input is read, answer so.
      EXPECT_EQ(format.extension, "zeg");
      EXPECT_EQ(cut.status, 100);
      EXPECT_TRUE(cut.console.ends_with("Memory error!\n"));
      EXPECT_TRUE(cut.file.ends_with("#Ramp 0\n\n")) << "lines after the header";
      tables_failed = true;
    }
    if (format.extension == "zeg") {
      EXPECT_TRUE(tables_failed);
    }
  }
}

}  // namespace
}  // namespace quorvex
