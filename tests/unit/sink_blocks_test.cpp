// A file sink hands the system whole blocks only; the bytes must come out in
// order whatever the sizes of the writes around the block edges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "util/host.h"
#include "util/sink.h"

namespace quorvex {
namespace {

std::string host_text(const std::string& s) {
  if (!host::kCrLfText) return s;
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

TEST(SinkBlocks, WritesOfEverySizeArriveInOrder) {
  const std::string path = ::testing::TempDir() + "/sink_blocks_" + std::to_string(getpid()) + ".txt";
  std::mt19937 rng(3);
  // Sizes around the 64 KiB block: tiny, exact fits, one byte over, several
  // blocks in one write, and empty writes.
  const size_t sizes[] = {0, 1, 7, 4095, 4096, 65535, 65536, 65537, 131072, 200000, 300001};
  std::string all;
  {
    Sink file = Sink::create_file(path);
    ASSERT_TRUE(file.is_open());
    for (int k = 0; k < 400; ++k) {
      std::string piece(sizes[rng() % std::size(sizes)], '\0');
      for (char& c : piece) c = static_cast<char>('a' + rng() % 26);
      if (!piece.empty() && rng() % 3 == 0) piece.back() = '\n';
      file.write(piece);
      all += piece;
    }
    ASSERT_TRUE(file.close());
  }
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::remove(path.c_str());
  ASSERT_EQ(got.size(), host_text(all).size());
  EXPECT_TRUE(got == host_text(all));
}

}  // namespace
}  // namespace quorvex
