#include "output/sink.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/host.h"
#include "support/crlf.h"

namespace quorvex {
namespace {

// Each case is a sequence of writes: a line end split from its line, one
// already preceded by "\r", several in a row, none at all.
TEST(Sink, TextLineEndsBecomeCrLf) {
  struct Case {
    std::vector<std::string> writes;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"# Hello\n"}, "# Hello\r\n"},
      {{"\n"}, "\r\n"},
      {{"a", "\n", "b\n"}, "a\r\nb\r\n"},
      {{"\n\n\nx"}, "\r\n\r\n\r\nx"},
      {{"no line end"}, "no line end"},
      {{"cr\r\n"}, "cr\r\r\n"},
      {{"", "\n", ""}, "\r\n"},
  };
  for (const Case& c : cases) {
    Sink text = Sink::memory(true), bytes = Sink::memory();
    for (const std::string& w : c.writes) {
      text.write(w);
      bytes.write(w);
    }
    EXPECT_EQ(text.take_contents(), c.want);
    EXPECT_EQ(test_support::crlf(bytes.take_contents()), c.want);
  }
}

#ifndef _WIN32
// A bare descriptor takes the bytes a stream would, across blocks, and a
// write fault is told with its reason.
TEST(Sink, WritesThroughADescriptor) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("quorvex_sink_fd_" + std::to_string(getpid()) + ".txt");
  std::string written;
  {
    Sink f = Sink::adopt_descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_TRUE(f.is_open());
    for (int i = 0; i < 30000; ++i) {
      const std::string line = std::to_string(i) + "\n";
      f.write(line);
      written += line;
    }
    EXPECT_TRUE(f.close());
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written);
  std::filesystem::remove(path);

  Sink full = Sink::adopt_descriptor(::open("/dev/full", O_WRONLY));
  if (!full.is_open()) GTEST_SKIP() << "no /dev/full";
  full.write("a line\n");
  EXPECT_FALSE(full.close());
  EXPECT_EQ(full.error_number(), ENOSPC);
  EXPECT_FALSE(Sink::adopt_descriptor(-1).is_open());
}
#endif

// A file takes the host's line ends, also across the sink's block boundaries.
TEST(Sink, FileGetsTheHostsLineEnds) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("quorvex_sink_test_" + std::to_string(getpid()) + ".txt");
  std::string written;
  {
    Sink f = Sink::create_file(path.string());
    ASSERT_TRUE(f.is_open());
    for (int i = 0; i < 30000; ++i) {
      const std::string line = std::to_string(i) + (i % 7 == 0 ? "\n\n" : "\n");
      f.write(line);
      written += line;
    }
    const std::string big(written.size(), '\n');  // larger than a block
    f.write(big);
    written += big;
    EXPECT_TRUE(f.close());
  }
  std::ifstream in(path, std::ios::binary);
  const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::filesystem::remove(path);
  EXPECT_EQ(got == test_support::crlf(written), host::kCrLfText);
  EXPECT_EQ(got == written, !host::kCrLfText);
}

}  // namespace
}  // namespace quorvex
