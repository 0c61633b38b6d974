#include "util/instream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "util/text.h"
#include "support/lines.h"
#include "support/stream.h"

namespace quorvex {
namespace {

using test_support::getc;
using test_support::peekc;

using test_support::qfgets;

TEST(InStream, TellAndSeekInMemory) {
  InStream in = InStream::from_memory("abc");
  EXPECT_EQ(getc(in), 'a');
  EXPECT_EQ(in.tell(), 1);
  EXPECT_EQ(peekc(in), 'b');
  EXPECT_TRUE(in.seek(2));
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
    for (int i = 0; i < 100000; ++i) f << i << "\n";
  }
  InStream in = InStream::open_file(path.string());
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
  in.close();
  std::filesystem::remove(path);
}

TEST(InStream, AFolderReadsAsAnError) {
  InStream in = InStream::open_file(std::filesystem::temp_directory_path().string());
  if (!in.is_open()) GTEST_SKIP() << "this host does not open folders as files";
  std::string lin;
  EXPECT_FALSE(qfgets(lin, kLineLimit, in));
  EXPECT_TRUE(in.error());
}

}  // namespace
}  // namespace quorvex
