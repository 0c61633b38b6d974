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
#include <optional>
#include <string>
#include <string_view>

#include <quorvex/quorvex.hpp>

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

// The forms that give null in place of the exception (the library's own
// result is made so) fail with the others.
void* allocate_or_null(std::size_t n, std::size_t alignment) noexcept {
  try {
    return allocate(n, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace


void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_or_null(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_or_null(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate_or_null(n, static_cast<std::size_t>(a));
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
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

// The example script of the format.
std::string example_of(const Format& format) {
  for (const std::string_view name : {"trailer.tts", "lecture.tt", "pilot.pjs", "credits.tim", "opening.pan",
                                      "station.sb", "concert.zeg", "market.scr", "talk.ssa", "harbour.sub"}) {
    const size_t dot = name.find('.');
    if (name.substr(dot + 1) == format.extension)
      return test_support::read_file(std::string(QUORVEX_SOURCE_DIR) + "/examples/" + std::string(name));
  }
  return {};
}

TEST(MemoryFaults, EveryFormatEndsWithTheOneMemoryFault) {
  for (const Format& format : formats) {
    SCOPED_TRACE(std::string(format.extension));
    // The example script of the format, twice over, so that the reader's
    // own allocations come after its first lines.
    const std::string example = example_of(format);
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

// Allocations made by `call`, none failing.
template <class Call>
long allocations_of(Call&& call) {
  allocations_made = 0;
  call();
  return allocations_made.load();
}

// Through the library, memory that runs out anywhere (the output's room,
// the warnings' texts and the result itself included) is its memory error:
// no exception crosses the C interface and no cut output is given. The C++
// header turns it into std::bad_alloc, the only exception it throws here.
TEST(MemoryFaults, TheLibraryGivesItsMemoryErrorWhereverMemoryRunsOut) {
  for (const Format& format : formats) {
    const std::string ext(format.extension);
    SCOPED_TRACE(ext);
    const std::string input = example_of(format);
    ASSERT_FALSE(input.empty());
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const auto c_call = [&](long fail) {
      qz_result* r = nullptr;
      allocations_made = 0;
      failing = fail;
      const int code = qz_convert(bytes, input.size(), ext.c_str(), QZ_CONSOLE, &r);
      failing = 0;
      if (code != QZ_OK) {
        EXPECT_EQ(r, nullptr);
        return code;
      }
      const int status = qz_result_status(r);
      qz_result_free(r);
      return status;
    };
    const long c_needed = allocations_of([&] { c_call(0); });
    for (long fail = 1; fail <= c_needed; ++fail) {
      SCOPED_TRACE(fail);
      const int got = c_call(fail);
      if (got == QZ_ERR_MEMORY) continue;
      // Only ZeroG's name tables, before any input is read, answer so.
      EXPECT_EQ(ext, "zeg");
      EXPECT_EQ(got, 100);
    }
    const auto cxx_call = [&](long fail) {
      std::optional<quorvex::Result> r;
      allocations_made = 0;
      failing = fail;
      try {
        r = quorvex::convert(input, ext, {false, true});
      } catch (const std::bad_alloc&) {
      }
      failing = 0;
      return r;
    };
    quorvex::format_table();  // built once in a run
    const long cxx_needed = allocations_of([&] { cxx_call(0); });
    for (long fail = 1; fail <= cxx_needed; ++fail) {
      SCOPED_TRACE(fail);
      const std::optional<quorvex::Result> r = cxx_call(fail);
      if (!r) continue;
      EXPECT_EQ(ext, "zeg");
      EXPECT_EQ(r->status, 100);
    }
  }
}

}  // namespace
}  // namespace quorvex
