// Response files and wildcard patterns on the command line.
#include "driver/args.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

TEST(Args, ResponseWords) {
  struct Case {
    const char* text;
    Words words;
  };
  // Quotes group characters and are dropped, even in the middle of a word: a"b c"d is the one word
  // "ab cd". An empty pair still makes a word, an unclosed quote runs to the end of the text, and
  // a backslash is an ordinary character, so Windows paths survive.
  const std::vector<Case> cases = {
      {"", {}},
      {" \t\r\n ", {}},
      {"a.ssa b.sub\r\nc.tts\n", {"a.ssa", "b.sub", "c.tts"}},
      {"\"my talk.ssa\" gone.ssa", {"my talk.ssa", "gone.ssa"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"open quote runs to the end", {"open quote runs to the end"}},
      {"dir\\name.ssa -v", {"dir\\name.ssa", "-v"}},
      {"\"\t\"", {"\t"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_response_words(c.text), c.words) << c.text;
}

TEST(Args, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "?" takes one letter, not one byte. In the case with three non-ASCII letters the star has to
  // give way: if it takes "a" alone, one letter is left over; once it takes the first accented
  // letter too, "?" can match the last, which is three bytes long.
  const std::vector<Case> cases = {
      {"*", "talk.ssa", true},
      {"*.ssa", "talk.ssa", true},
      {"*.ssa", "talk.ssa.bak", false},
      {"*.ssa", ".ssa", true},  // the hidden-name rule belongs to folder listing
      {"t?lk.*", "talk.sub", true},
      {"t?lk.*", "tlk.sub", false},
      {"?", "\xC3\xA9", true},  // one UTF-8 letter
      {"??", "\xC3\xA9", false},
      {"*\xC3\xA9?", "a\xC3\xA9\xC3\xA9\xE2\x82\xAC", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"**x", "x", true},
      {"", "", true},
      {"", "a", false},
      {"*a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
#ifndef _WIN32
  // Letter case counts in a pattern except on Windows.
  EXPECT_FALSE(wildcard_match("*.SSA", "talk.ssa"));
#else
  EXPECT_TRUE(wildcard_match("*.SSA", "talk.ssa"));
#endif
}

// Gives each test a fresh folder with known files and makes it the current one, so that relative
// patterns and response file names resolve there.
class ArgsInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quorvex_args_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The old folder is noted before the change, since TearDown has to go back to it.
    old_ = fs::current_path();
    fs::current_path(root_);
    for (const char* f : {"b.ssa", "a.ssa", "c.sub", ".hidden.ssa", "ep 1.tts", "s1/x.ssa", "s2/y.ssa", "s2/z.txt"})
      touch(f);
    // A folder whose name fits "*.ssa": the listing must leave it out.
    fs::create_directories("dir.ssa");
  }
  void TearDown() override {
    // The process leaves the folder before deleting it; otherwise the next SetUp would ask for a
    // current folder that is gone, and Windows refuses to delete one in use.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  static void touch(const fs::path& p, const std::string& text = "") {
    // A stream does not create missing folders, so they are made first; a bare name has no parent
    // to make.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path root_, old_;
};

TEST_F(ArgsInFolder, GlobSortsAndSkipsFoldersAndHiddenNames) {
  EXPECT_EQ(glob_sorted("*.ssa"), (Words{"a.ssa", "b.ssa"}));
  EXPECT_EQ(glob_sorted(".*.ssa"), (Words{".hidden.ssa"}));
  EXPECT_EQ(glob_sorted("?.s*"), (Words{"a.ssa", "b.ssa", "c.sub"}));
  EXPECT_EQ(glob_sorted("ep*"), (Words{"ep 1.tts"}));
  // Wildcards work in folder parts too, and the results keep the separators as the pattern spells
  // them, as the doubled slash and the leading "./" show next.
  EXPECT_EQ(glob_sorted("s*/*.ssa"), (Words{"s1/x.ssa", "s2/y.ssa"}));
  EXPECT_EQ(glob_sorted("s*//y.ssa"), (Words{"s2//y.ssa"}));
  EXPECT_EQ(glob_sorted("./s1/*"), (Words{"./s1/x.ssa"}));
  EXPECT_EQ(glob_sorted((root_ / "s2" / "*").string()), (Words{(root_ / "s2" / "y.ssa").string(),
                                                             (root_ / "s2" / "z.txt").string()}));
  EXPECT_EQ(glob_sorted("*.zzz"), Words{});
  EXPECT_EQ(glob_sorted("nowhere/*.ssa"), Words{});
  EXPECT_EQ(glob_sorted("s*/"), Words{});
#ifdef _WIN32
  EXPECT_EQ(glob_sorted("s*\\*.ssa"), (Words{"s1\\x.ssa", "s2\\y.ssa"}));
#endif
}

TEST_F(ArgsInFolder, ExpandsResponseFilesAndPatternsInOrder) {
  touch("list.txt", "-v \"ep 1.tts\" gone.ssa\r\n*.sub \"s?/*.ssa\" none*.ssa\n");
  touch("empty.rsp", "");
  touch("marked.rsp", "\xEF\xBB\xBF" "a.ssa");
  // The length 12 is the two-byte mark plus five letters of two bytes; without it the string would
  // stop at the first NUL.
  touch("wide.rsp", std::string("\xFF\xFE" "b\0.\0s\0s\0a\0", 12));
  EXPECT_EQ(expand_args({"@list.txt", "x.ssa"}),
            (Words{"-v", "ep 1.tts", "gone.ssa", "c.sub", "s1/x.ssa", "s2/y.ssa", "none*.ssa", "x.ssa"}));
  // An empty response file adds no words and disappears, while one that cannot be read, or a lone
  // "@", stays as typed.
  EXPECT_EQ(expand_args({"-v", "*.ssa", "@missing.txt", "@", "@empty.rsp", "*.none"}),
            (Words{"-v", "a.ssa", "b.ssa", "@missing.txt", "@", "*.none"}));
  EXPECT_EQ(expand_args({"@marked.rsp", "@wide.rsp"}), (Words{"a.ssa", "b.ssa"}));
  // A folder is not a readable response file, and words are not read as one.
  touch("nested.rsp", "@empty.rsp");
  EXPECT_EQ(expand_args({"@s1", "@nested.rsp"}), (Words{"@s1", "@empty.rsp"}));
}

}  // namespace
}  // namespace quorvex
