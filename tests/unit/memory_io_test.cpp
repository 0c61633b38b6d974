// Reading from and writing to memory as the library does: a stream over
// bytes in memory adopted as a file is read as the bytes themselves are, and
// a memory sink hands over what was written, through its block and past it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/sink.h"
#include "util/instream.h"
#include "support/stream.h"

namespace quorvex {
namespace {

using test_support::read_all;

#ifndef _WIN32
// Byte for byte what from_memory reads: marks, UTF-16 with and without one,
// inputs longer than a read, and a seek back to the start.
TEST(AdoptedStream, ReadsAsTheBytesInMemory) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "0:00:01.00,0:00:02.00,line " + std::to_string(i) + "\n";
  const std::vector<std::string> cases = {
      "plain\nlines\r\n",
      "\xEF\xBB\xBFmarked UTF-8\n",
      std::string("\xFF\xFEh\0i\0\n\0", 8),
      std::string("\xFE\xFF\0h\0i\0\n", 8),
      std::string("[\0S\0c\0r\0i\0p\0t\0]\0\n\0", 18),
      std::string("\xFF\xFE\x3D\xD8\x00\xDE\x41", 7),
      big,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 20));
    InStream want = InStream::from_memory(bytes);
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    InStream got = InStream::adopt(f);
    ASSERT_TRUE(got.is_open());
    EXPECT_EQ(got.encoding(), want.encoding());
    EXPECT_EQ(got.encoding_guessed(), want.encoding_guessed());
    const std::string all = read_all(want);
    EXPECT_EQ(read_all(got), all);
    EXPECT_FALSE(got.error());
    ASSERT_TRUE(got.seek(0));
    EXPECT_EQ(read_all(got), all);
  }
  EXPECT_FALSE(InStream::adopt(nullptr).is_open());
}
#endif

// What is written comes out whole, however it was written: short writes and
// rooms in the block, writes larger than it, CR LF, and a take that leaves
// the sink empty for more.
TEST(MemorySink, HandsOverWhatWasWritten) {
  for (const bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    Sink sink = Sink::memory(crlf);
    sink.reserve(1000);
    std::string want;
    for (int i = 0; i < 50000; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      if (i % 2 == 0) {
        sink.write(line);
      } else {
        char* room = sink.room(line.size());
        line.copy(room, line.size());
        sink.commit(line.size());
      }
      want += crlf ? line.substr(0, line.size() - 1) + "\r\n" : line;
    }
    const std::string large(200000, 'x');
    sink.write(large);
    want += large;
    EXPECT_EQ(sink.take_contents(), want);
    sink.write("tail\n");
    EXPECT_EQ(sink.take_contents(), crlf ? "tail\r\n" : "tail\n");
    EXPECT_EQ(sink.take_contents(), "");
    sink.write("again");
    EXPECT_EQ(sink.take_contents(), "again");
    sink.write("gone");
    (void)sink.take_contents();
    EXPECT_EQ(sink.take_contents(), "");
  }
}

}  // namespace
}  // namespace quorvex
