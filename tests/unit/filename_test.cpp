// File names between the byte strings of the C runtime and std::filesystem.
#include "util/filename.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNames = {
    "plain.ssa",
    "my talk.ssa",
    "caf\xC3\xA9 cr\xC3\xA8me.tim",                                 // UTF-8, accented
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.pjs",                     // UTF-8, Japanese
    "dir/sub/name.sub",
};

TEST(FileName, RoundTrip) {
  for (const std::string& name : kNames) EXPECT_EQ(name_of(path_of(name)), name) << name;
  EXPECT_EQ(name_of(path_of("")), "");
  EXPECT_TRUE(path_of("").empty());
}

TEST(FileName, ComponentsKeepTheirBytes) {
  const fs::path p = path_of("dir/\xE6\x97\xA5 x.pjs");
  EXPECT_EQ(name_of(p.filename()), "\xE6\x97\xA5 x.pjs");
  EXPECT_EQ(name_of(p.parent_path()), "dir");
}

// A file made through the C runtime is the one std::filesystem finds under
// the converted name, and a name listed by std::filesystem opens with fopen.
TEST(FileName, SameFileBothWays) {
  const fs::path dir = fs::temp_directory_path() / ("quorvex_filename_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string folder = name_of(dir) + "/";
  for (const std::string& name : kNames) {
    if (name.find('/') != std::string::npos) continue;
    std::FILE* f = std::fopen((folder + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(path_of(folder + name), ec)) << name;
  }
  size_t opened = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::FILE* f = std::fopen(name_of(e.path()).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name_of(e.path());
    if (f) {
      ++opened;
      std::fclose(f);
    }
  }
  EXPECT_EQ(opened, kNames.size() - 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorvex
