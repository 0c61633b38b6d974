// Replays every input that once made a reader or the time values fail
// (tests/data/regressions/<target>/, the fuzz targets' names) with the
// checks the fuzz targets apply; the sanitizer build also catches what
// they caught.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/checks.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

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

}  // namespace
