// A file sink hands the system whole blocks only; the bytes must come out in
// order whatever the sizes of the writes around the block edges.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "unit/reader_harness.h"
#include "util/host.h"
#include "output/sink.h"

namespace quorvex {
namespace {

using testing::host_text;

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

// Lines written in place (room and commit) between plain writes: rooms of
// every size, larger than asked for or not, near the block edge and beyond
// what the block keeps spare, in a file, in memory and in memory with CR LF.
TEST(SinkBlocks, RoomsAndWritesArriveInOrder) {
  const std::string path = ::testing::TempDir() + "/sink_rooms_" + std::to_string(getpid()) + ".txt";
  const size_t sizes[] = {0, 1, 2, 63, 64, 100, 4096, 16383, 16384, 16385, 65535, 65536, 65537, 100000};
  for (int kind = 0; kind < 3; ++kind) {
    std::mt19937 rng(5 + kind);
    Sink sink = kind == 0 ? Sink::create_file(path) : Sink::memory(kind == 2);
    ASSERT_TRUE(sink.is_open());
    std::string all;
    for (int k = 0; k < 600; ++k) {
      std::string piece(sizes[rng() % std::size(sizes)], '\0');
      for (char& c : piece) c = static_cast<char>('a' + rng() % 26);
      if (!piece.empty() && rng() % 2 == 0) piece.back() = '\n';
      if (rng() % 3 == 0) {
        sink.write(piece);
      } else {
        char* p = sink.room(piece.size() + rng() % 40);
        std::copy(piece.begin(), piece.end(), p);
        sink.commit(piece.size());
      }
      all += piece;
    }
    std::string got;
    if (kind == 0) {
      ASSERT_TRUE(sink.close());
      std::ifstream in(path, std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      in.close();
      std::remove(path.c_str());
      all = host_text(all);
    } else {
      got = sink.take_contents();
      if (kind == 2) {
        std::string crlf;
        for (char c : all) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        all = crlf;
      }
    }
    ASSERT_EQ(got.size(), all.size()) << "kind " << kind;
    EXPECT_TRUE(got == all) << "kind " << kind;
  }
}

// A large file reserves its space ahead of the bytes; what is left reserved
// past the last byte must be given back when the file closes, and an output
// that ends right after a reservation keeps every byte.
TEST(SinkBlocks, LargeFilesKeepNoSpaceBeyondTheirBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "no space is reserved on this host";
#else
  const std::string path = ::testing::TempDir() + "/sink_reserve_" + std::to_string(getpid()) + ".txt";
  for (const size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1, size_t{9} << 20, (size_t{20} << 20) + 12345}) {
    std::string all(size, 'x');
    for (size_t k = 0; k < size; k += 97) all[k] = '\n';
    {
      Sink file = Sink::create_file(path);
      ASSERT_TRUE(file.is_open());
      for (size_t at = 0; at < size; at += 1000) file.write(std::string_view(all).substr(at, 1000));
      ASSERT_TRUE(file.close());
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), size);
    // Blocks are counted in 512-byte units; allow the file system a block's slack.
    EXPECT_LE(static_cast<long long>(st.st_blocks) * 512, static_cast<long long>(size) + (1 << 16)) << size;
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(got == all) << size;
  }
  std::remove(path.c_str());
#endif
}

}  // namespace
}  // namespace quorvex
