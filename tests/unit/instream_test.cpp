/*
 * Reads small memory streams, a large file and a folder through InStream, checking that tell and
 * seek agree with the bytes delivered and that a failed read can be told from the end of the
 * input. The file and the folder are opened in each way the host offers, and the same expectations
 * apply to both.
 */
#include "util/instream.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "util/text.h"
#include "support/lines.h"
#include "support/stream.h"

namespace quorvex {
namespace {

using test_support::getc;
using test_support::peekc;

using test_support::qfgets;

// Opened by name (through a stream of the C library), or through a bare
// descriptor where the host has them: both read the same.
std::vector<bool> ways_to_open() {
#ifdef _WIN32
  return {false};
#else
  return {false, true};
#endif
}

InStream open_as(const std::filesystem::path& path, bool by_descriptor) {
#ifndef _WIN32
  if (by_descriptor) return InStream::adopt_descriptor(::open(path.c_str(), O_RDONLY));
#endif
  (void)by_descriptor;
  return InStream::open_file(path.string());
}

TEST(InStream, TellAndSeekInMemory) {
  InStream in = InStream::from_memory("abc");
  EXPECT_EQ(getc(in), 'a');
  EXPECT_EQ(in.tell(), 1);
  EXPECT_EQ(peekc(in), 'b');
  EXPECT_TRUE(in.seek(2));
  // The peek at 'b' took nothing, and the seek then passes over it. Reaching the end gives -1, but
  // it is no error and does not stop a later seek.
  EXPECT_EQ(getc(in), 'c');
  EXPECT_EQ(getc(in), -1);
  EXPECT_TRUE(in.seek(0));
  EXPECT_EQ(getc(in), 'a');
  EXPECT_FALSE(in.error());
}

TEST(InStream, SeeksBackOverAFileLargerThanItsBuffer) {
  const auto path = std::filesystem::temp_directory_path() / ("quorvex_instream_" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream f(path, std::ios::binary);
    // This makes 588890 bytes: the numbers of one to five digits, each with its line end.
    for (int i = 0; i < 100000; ++i) f << i << "\n";
  }
  for (const bool by_descriptor : ways_to_open()) {
    SCOPED_TRACE(by_descriptor ? "by descriptor" : "by name");
    InStream in = open_as(path, by_descriptor);
    ASSERT_TRUE(in.is_open());
    std::string lin;
    int64_t at_line_10 = 0;
    for (int i = 0; i < 90000; ++i) {
      if (i == 10) at_line_10 = in.tell();
      ASSERT_TRUE(qfgets(lin, kLineLimit, in));
    }
    EXPECT_EQ(lin, "89999\n");
    ASSERT_TRUE(in.seek(at_line_10));
    ASSERT_TRUE(qfgets(lin, kLineLimit, in));
    EXPECT_EQ(lin, "10\n");
    EXPECT_FALSE(in.error());
  }
  std::filesystem::remove(path);
}

TEST(InStream, AFolderReadsAsAnError) {
  for (const bool by_descriptor : ways_to_open()) {
    InStream in = open_as(std::filesystem::temp_directory_path(), by_descriptor);
    // The skip ends the whole test, not just this way of opening.
    if (!in.is_open()) GTEST_SKIP() << "this host does not open folders as files";
    std::string lin;
    EXPECT_FALSE(qfgets(lin, kLineLimit, in));
    // qfgets returns false at a plain end of input too, so only error() shows that the read
    // failed.
    EXPECT_TRUE(in.error());
    EXPECT_EQ(in.error_number(), EISDIR);
  }
}

}  // namespace
}  // namespace quorvex
