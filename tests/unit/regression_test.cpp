// Replays every input that once made a reader or the time values fail
// (tests/data/regressions/<target>/, the fuzz targets' names) with the
// checks the fuzz targets apply; the sanitizer build also catches what
// they caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/checks.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using test_support::read_file;

TEST(Regressions, ReplayClean) {
  const fs::path root = fs::path(QUORVEX_TEST_DATA) / "regressions";
  ASSERT_TRUE(fs::is_directory(root));
  int replayed = 0;
  for (const auto& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    const quorvex::fuzzing::ReaderTarget* reader = quorvex::fuzzing::find_reader(name);
    ASSERT_TRUE(reader || name == "time") << "no target named " << name;
    for (const auto& input : fs::directory_iterator(folder.path())) {
      SCOPED_TRACE(input.path().string());
      const std::string data = read_file(input.path());
      EXPECT_EQ(reader ? quorvex::fuzzing::check_reader(*reader, data) : quorvex::fuzzing::check_time(data), "");
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

// Hostile inputs every reader must get through with the same checks: no
// bytes, NUL bytes, lines past the line limit, every line-end convention,
// numbers and times of forty digits, and deterministic binary noise, each
// also in the shape of the reader's own lines.
TEST(Regressions, HostileInputsRunClean) {
  const auto cat = [](std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s.append(p);
    return s;
  };
  const std::string huge(40, '9');
  const std::string time = cat({huge, ":", huge, ":", huge, ".", huge});
  const std::vector<std::string> shapes = {
      cat({huge, ",", huge, ",\"", huge, "\""}),  // timed pair
      cat({"-", huge, ",-", huge, ",\"x"}),       // negative, unclosed
      cat({"/d ", huge, " ", huge}),              // time mark
      cat({"/", huge, " ", huge}),                // MacSubtitler mark
      cat({"] ", huge}),                          // command line
      cat({time, " ", time, " text"}),            // TurboTitle
      cat({"E ", time, " ", time, " [", huge, "] v text"}),
      cat({"Dialogue: ", huge, ",", time, ",", time, ",*Default,,", huge, ",", huge, ",", huge, ",,{\\", huge}),
      cat({"Style: ", huge, std::string(30, ',')}),
      cat({huge, " ", huge, ".", huge, " \\sync\\ \\set ", huge, ".", huge, "\\"}),
      cat({"1 ", huge, ".", huge, " \\p {{{\\"}),
      "-1 1.00 text",
  };
  std::vector<std::string> inputs = {"", std::string(3, '\0'), "\r\r\n\n\r", std::string("x\0y\n\0", 5)};
  inputs.push_back(cat({std::string(20000, 'a'), "\n", std::string(16384, 'b'), "\r", std::string(16383, 'c')}));
  std::string noise;
  for (uint32_t x = 1; noise.size() < 65536;) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  inputs.push_back(noise);
  for (const std::string& shape : shapes) {
    std::string repeated;
    for (const char* end : {"\n", "\r", "\r\n", ""}) repeated += cat({shape, end, shape, "\n", end});
    inputs.push_back(repeated);
    inputs.push_back(shape.substr(0, shape.size() / 2));  // cut short
  }
  for (const auto& reader : quorvex::fuzzing::kReaders)
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(std::string(reader.name) + " input " + std::to_string(i));
      EXPECT_EQ(quorvex::fuzzing::check_reader(reader, inputs[i]), "");
    }
}

}  // namespace
