// qfgets scans whole buffered blocks at once; these tests hold it to the
// byte-at-a-time reading it replaces, on random inputs full of line ends and
// NULs, with small limits, and across the file buffer's block boundaries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/lines.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"
#include "support/stream.h"

namespace quorvex {
namespace {

// One byte at a time: CR, LF and CR LF end a line as one "\n"; a NUL ends
// the line's text; `limit` bytes (the line end counted) at most.
bool model_qfgets(std::string& buf, int32_t limit, InStream& in) {
  const int32_t max = limit < 1 ? 1 : limit;
  std::string line;
  int c = test_support::getc(in);
  if (c < 0) return false;
  for (int32_t count = 0;;) {
    if (c == '\r' || c == '\n') {
      line.push_back('\n');
      if (c == '\r' && test_support::peekc(in) == '\n') test_support::getc(in);
      break;
    }
    line.push_back(static_cast<char>(c));
    if (++count >= max) break;
    c = test_support::getc(in);
    if (c < 0) break;
  }
  buf = line.substr(0, line.find('\0'));
  return true;
}

std::vector<std::string> lines_of(InStream in, int32_t limit, bool model) {
  std::vector<std::string> out;
  std::string buf = "untouched";
  Report report;
  Lines lines(in, report, limit);
  while (model ? model_qfgets(buf, limit, in) : test_support::qfgets(buf, lines)) out.push_back(buf);
  out.push_back(buf);  // what the last, failing call left
  return out;
}

// Read only, the stream's bytes are left as they were: a second reading
// from the start gives the same lines.
std::vector<std::string> lines_viewed(InStream in, int32_t limit) {
  std::vector<std::string> out;
  Report report;
  Lines lines(in, report, limit);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0 && !lines.rewind()) out.emplace_back("no rewind");
    while (auto line = lines.qfgets()) out.emplace_back(tstrip(line->text));
  }
  return out;
}

std::vector<std::string> trimmed_twice(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i + 1 < lines.size(); ++i) out.emplace_back(tstrip(std::string_view(lines[i])));
  return out;
}

// Writable, each line changed in place after it was taken, as readers do:
// that must not disturb the lines after it.
std::vector<std::string> lines_in_place(InStream in, int32_t limit) {
  std::vector<std::string> out;
  Report report;
  Lines lines(in, report, limit);
  while (auto line = lines.qfgets_writable()) {
    out.emplace_back(line->text.view());
    if (line->ended) out.back().push_back('\n');
    for (size_t i = 0; i < line->text.size(); ++i) line->text[i] = '#';
  }
  out.push_back("untouched");
  return out;
}

std::string random_bytes(std::mt19937& rng, size_t n) {
  // Control bytes next to the stop bytes' values (1, 12, 14) as well as the
  // stops themselves, since the scan filters candidates by value.
  static constexpr char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '\0', '\x01', '\x0c', '\x0e', '\x1a', '\xff', 'z'};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 1);
  std::uniform_int_distribution<int> run(0, 40);
  std::string s;
  while (s.size() < n) {
    const char c = alphabet[pick(rng)];
    // Runs of text between the special bytes, as in real lines.
    s.append(c == 'a' ? static_cast<size_t>(run(rng)) : 1, c);
  }
  s.resize(n);
  return s;
}

TEST(LineReaderModel, MemoryStreamsMatchByteReading) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = random_bytes(rng, static_cast<size_t>(rng() % 400));
    for (int32_t limit : {0, 1, 2, 3, 7, 16, 17, 33, 16384}) {
      ASSERT_EQ(lines_of(InStream::from_memory(bytes), limit, false),
                lines_of(InStream::from_memory(bytes), limit, true))
          << "round " << round << ", limit " << limit;
      std::vector<std::string> expected = lines_of(InStream::from_memory(bytes), limit, true);
      expected.back() = "untouched";
      ASSERT_EQ(lines_in_place(InStream::from_memory(bytes), limit), expected) << "round " << round << ", limit " << limit;
      ASSERT_EQ(lines_viewed(InStream::from_memory(bytes), limit),
                trimmed_twice(lines_of(InStream::from_memory(bytes), limit, true)))
          << "round " << round << ", limit " << limit;
    }
  }
}

TEST(LineReaderModel, FileBlockBoundariesMatchByteReading) {
  std::mt19937 rng(11);
  const std::string path = ::testing::TempDir() + "/line_reader_model_" + std::to_string(getpid()) + ".txt";
  // Larger than several buffer blocks; the CR LF pairs and NULs land on
  // block edges somewhere in it.
  for (int round = 0; round < 3; ++round) {
    std::string bytes = random_bytes(rng, (1u << 20) + 12345u * static_cast<unsigned>(round));
    // A CR LF split exactly over the first block edges of common sizes.
    for (size_t edge : {size_t{1} << 16, size_t{1} << 17, size_t{1} << 18, size_t{1} << 19}) {
      bytes[edge - 1] = '\r';
      bytes[edge] = '\n';
    }
    // And an LF as the last byte of a block.
    for (size_t edge : {size_t{3} << 16, size_t{5} << 16}) bytes[edge - 1] = '\n';
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    for (int32_t limit : {5, 16384}) {
      ASSERT_EQ(lines_of(InStream::open_file(path), limit, false), lines_of(InStream::from_memory(bytes), limit, true))
          << "round " << round << ", limit " << limit;
      std::vector<std::string> expected = lines_of(InStream::from_memory(bytes), limit, true);
      expected.back() = "untouched";
      ASSERT_EQ(lines_in_place(InStream::open_file(path), limit), expected) << "round " << round << ", limit " << limit;
      ASSERT_EQ(lines_viewed(InStream::open_file(path), limit),
                trimmed_twice(lines_of(InStream::from_memory(bytes), limit, true)))
          << "round " << round << ", limit " << limit;
    }
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quorvex
