// The driver's own pieces: the option parser, names quoted for standard
// error, output naming, and the folder walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/args.h"
#include "driver/naming.h"
#include "driver/options.h"
#include "driver/quote.h"
#include "driver/walk.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Options end at the first word that does not start with two dashes, so a later "--quiet" is a
// file name, as are "-" and "-x". A "--" ends them too and is itself dropped.
TEST(Options, ParsesUpToTheFirstFileName) {
  struct Case {
    const char* name;
    Words args;
    std::string error;  // empty: understood
    Words files;
  };
  const std::vector<Case> cases = {
      {"no options", {"a.ssa", "--quiet"}, "", {"a.ssa", "--quiet"}},
      {"flags", {"--quiet", "--recursive", "--no-clobber", "--crlf", "--verbose", "a.ssa"}, "", {"a.ssa"}},
      {"value after =", {"--output-dir=out", "--jobs=8", "--from=SUB", "-"}, "", {"-"}},
      {"value as the next word", {"--output-dir", "out dir", "--jobs", "0", "a.ssa"}, "", {"a.ssa"}},
      {"double dash", {"--quiet", "--", "--bogus.ssa", "-v"}, "", {"--bogus.ssa", "-v"}},
      {"single dash is a name", {"-x", "--quiet"}, "", {"-x", "--quiet"}},
      {"nothing but options", {"--quiet"}, "", {}},
      {"unknown", {"--bogus", "a.ssa"}, "unknown option '--bogus'", {}},
      {"unknown with a value", {"--bogus=3"}, "unknown option '--bogus'", {}},
      {"abbreviation", {"--out=x"}, "unknown option '--out'", {}},
      {"control characters quoted", {"--a\nb"}, "unknown option '--a'$'\\n''b'", {}},
      {"missing value", {"--jobs"}, "--jobs: needs a value", {}},
      {"empty folder", {"--output-dir="}, "--output-dir: needs a folder name", {}},
      {"jobs not a number", {"--jobs=many"}, "--jobs: 'many' is not a number of jobs (0: one per core)", {}},
      {"jobs negative", {"--jobs=-1"}, "--jobs: '-1' is not a number of jobs (0: one per core)", {}},
      {"jobs with a tail", {"--jobs=4x"}, "--jobs: '4x' is not a number of jobs (0: one per core)", {}},
      {"jobs too large", {"--jobs=99999999999"}, "--jobs: '99999999999' is not a number of jobs (0: one per core)", {}},
      {"flag with a value", {"--quiet=yes"}, "--quiet: takes no value", {}},
      {"unknown format", {"--from=txt"},
       "--from: 'txt' is not a known extension; known: .tts .tt .pjs .tim .pan .sb .zeg .scr .ssa .sub", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedCommand cmd = parse_command(c.args, 0);
    EXPECT_EQ(cmd.error, c.error);
    // The files are compared only for commands that were understood.
    if (c.error.empty()) {
      EXPECT_EQ(cmd.files, c.files);
    }
  }
}

TEST(Options, SetsWhatItReads) {
  // The second argument is the index of the first word to parse. Starting at 1 passes over "-v",
  // which would otherwise be taken as a file name and end the options at once.
  const ParsedCommand cmd =
      parse_command({"-v", "--output-dir", "o", "--jobs=3", "--from=.sub", "--quiet", "--crlf", "x.ssa"}, 1);
  ASSERT_EQ(cmd.error, "");
  EXPECT_EQ(cmd.options.output_dir, "o");
  EXPECT_EQ(cmd.options.jobs, 3u);
  ASSERT_NE(cmd.options.from, nullptr);
  // The leading dot of ".sub" is accepted but is not part of the stored extension.
  EXPECT_EQ(cmd.options.from->extension, "sub");
  EXPECT_TRUE(cmd.options.quiet && cmd.options.crlf && cmd.options.any);
  EXPECT_FALSE(cmd.options.recursive || cmd.options.no_clobber || cmd.options.verbose);
  // any tells whether an option was given; a bare "--" does not count as one.
  EXPECT_FALSE(parse_command({"x.ssa"}, 0).options.any);
  EXPECT_FALSE(parse_command({"--", "x.ssa"}, 0).options.any);
}

TEST(Quote, OnlyNamesWithControlCharacters) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // One control character is enough to have the whole name quoted: ordinary stretches go in '...',
  // control characters next to each other share one $'...', and an apostrophe becomes '\''.
  // Without one, even a name with blanks and an apostrophe stays bare. The name with a NUL needs
  // its length given, or the string would end at the NUL.
  const std::vector<Case> cases = {
      {"talk.ssa", "talk.ssa"},
      {"my talk's.ssa", "my talk's.ssa"},
      {"\xE5\xAD\x97\xE5\xB9\x95.ssa", "\xE5\xAD\x97\xE5\xB9\x95.ssa"},
      {"a\nb.ssa", "'a'$'\\n''b.ssa'"},
      {"\n", "$'\\n'"},
      {"it's\t", "'it'\\''s'$'\\t'"},
      {"x\x01\x1b\x7f", "'x'$'\\001\\033\\177'"},
      {"a\r\n", "'a'$'\\r\\n'"},
      {std::string("a\0b", 3), "'a'$'\\000''b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
}

TEST(Naming, BesideTheInputOrUnderTheFolder) {
  struct Case {
    Input input;
    std::string dir;
    std::string output;
    const char* extension;  // null: not ours
  };
  // The number 5 is the length of "tree/", the walked folder: what follows it is kept under the
  // output folder, so tree/a/b/ep1.zeg becomes out/a/b/ep1.qz. A file named directly keeps only
  // its last component there. Only the last extension is replaced, and an output name is made even
  // where no format matches.
  const std::vector<Case> cases = {
      {{"talk.ssa", Input::kNamed, {}}, "", "talk.qz", "ssa"},
      {{"d/my.talk.SUB", Input::kNamed, {}}, "", "d/my.talk.qz", "sub"},
      {{"a.b.c", Input::kNamed, {}}, "", "a.b.qz", nullptr},
      {{"talk", Input::kNamed, {}}, "", "talk.qz", nullptr},
      {{"talk.ssa", Input::kNamed, {}}, "out", "out/talk.qz", "ssa"},
      {{"d/e/talk.ssa", Input::kNamed, {}}, "out/", "out/talk.qz", "ssa"},
      {{"../d/talk.tt", Input::kNamed, {}}, "/tmp/o", "/tmp/o/talk.qz", "tt"},
      {{"tree/a/b/ep1.zeg", 5, {}}, "out", "out/a/b/ep1.qz", "zeg"},
      {{"tree/ep.1.pan", 5, {}}, "out", "out/ep.1.qz", "pan"},
      {{"tree/a/ep1.zeg", 5, {}}, "", "tree/a/ep1.qz", "zeg"},
  };
  for (const Case& c : cases) {
    const Target t = target_of(c.input, c.dir);
    EXPECT_EQ(t.output, c.output) << c.input.name;
    if (c.extension) {
      ASSERT_NE(t.format, nullptr) << c.input.name;
      EXPECT_EQ(t.format->extension, c.extension);
    } else {
      EXPECT_EQ(t.format, nullptr) << c.input.name;
    }
  }
  const OutputKeys keys;
  // The folder "a" need not exist: these spellings are compared as names.
  EXPECT_EQ(keys.of("a/../talk.qz"), keys.of("./talk.qz"));
  // Names normal as they are take a shorter way to the same keys.
  EXPECT_EQ(keys.of("talk.qz"), keys.of("a/../talk.qz"));
  EXPECT_EQ(keys.of("out/ep/talk.qz"), keys.of("out//ep/./talk.qz"));
  EXPECT_EQ(keys.of("out/ep/talk.qz"), keys.of("out/ep/x/../talk.qz"));
  // A relative name and its absolute form must share a key, or two inputs could claim one output
  // unnoticed.
  EXPECT_EQ(keys.of("talk.qz"), keys.of((fs::current_path() / "talk.qz").string()));
  EXPECT_NE(keys.of("talk.qz"), keys.of("Talk.qz"));
}

class WalkInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quorvex_walk_" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, since the tests compare the
    // complete list of names.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The iterator enters a folder only when it advances, after the loop body has given the
    // permissions back, so a folder closed by a test can be listed and removed. Links are passed
    // over because permissions would act on their targets.
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  void touch(const std::string& rel) {
    const fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the byte is written before the
    // walk starts.
    std::ofstream(p) << "x";
  }
  // The names found, below the walked folder, each with its fault if any.
  Words walk(const std::string& folder) {
    std::vector<Input> found;
    walk_folder(folder, found);
    Words names;
    for (const Input& in : found) {
      if (in.fault.empty()) {
        EXPECT_NE(in.below, Input::kNamed) << in.name;
      }
      EXPECT_EQ(in.name.substr(0, folder.size()), folder);
      // For a fault of the walked folder itself, below may lie past the end of the name, and
      // substr throws on such a start; the limit gives an empty string instead.
      std::string n = in.name.substr(std::min(in.below, in.name.size()));
      if (!in.fault.empty()) n.append(n.empty() ? "(" : " (").append(in.fault).append(")");
      names.push_back(n);
    }
    return names;
  }
  fs::path root_;
};

TEST_F(WalkInFolder, SortedDepthFirstScriptsOnly) {
  for (const char* f : {"b.ssa", "a/z.SUB", "a/b/c.tt", "a.pjs", "notes.txt", ".ssa", "B.zeg", "a/.hidden/h.scr",
                        "x/y/z/deep.pan", "empty/.keep"})
    touch(f);
  // A link to a folder is not entered, so nothing below "loop" is expected, while links to files
  // are listed, even the one whose target does not exist.
  fs::create_directory_symlink(root_ / "a", root_ / "loop");
  fs::create_symlink(root_ / "b.ssa", root_ / "link.ssa");
  fs::create_symlink(root_ / "gone.ssa", root_ / "dangling.ssa");
  const std::string top = (root_ / "").string();  // ends in "/"
  // The order is by bytes within each folder, so "B.zeg" comes before "a". The folder "a" sorts
  // before "a.pjs" by its bare name; comparing whole paths would turn that round, as '.' is less
  // than '/'.
  const Words want = {"B.zeg", "a/.hidden/h.scr", "a/b/c.tt", "a/z.SUB", "a.pjs", "b.ssa", "dangling.ssa",
                      "link.ssa", "x/y/z/deep.pan"};
  EXPECT_EQ(walk(top), want);
  EXPECT_EQ(walk(root_.string()), want);
}

TEST_F(WalkInFolder, AFolderThatCannotBeListedIsOneFaultAndTheRestGoesOn) {
  EXPECT_EQ(walk((root_ / "missing").string()), (Words{"(No such file or directory)"}));
  touch("a/x.ssa");
  touch("c/z.ssa");
  // A folder too deep to be named (even root cannot list it): its name is
  // made a step at a time.
  const fs::path here = fs::current_path();
  fs::create_directories(root_ / "b");
  fs::current_path(root_ / "b");
  // Each step is short enough for one component, but 22 of them with their slashes come to 4422
  // bytes, more than the 4096 Linux allows for a path.
  const std::string step(200, 'd');
  for (int i = 0; i < 22; ++i) {
    fs::create_directory(step);
    fs::current_path(step);
  }
  std::ofstream("deep.ssa") << "x";
  // Relative steps were the only way down; the walk itself starts from the usual folder.
  fs::current_path(here);
  const Words found = walk(root_.string());
  // The file at the bottom is not among them: the branch gives one fault, and the walk carries on
  // with "c".
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], "a/x.ssa");
  EXPECT_TRUE(found[1].starts_with("b/" + step + "/")) << found[1];
  EXPECT_TRUE(found[1].ends_with(" (File name too long)")) << found[1];
  EXPECT_EQ(found[2], "c/z.ssa");
  // Gone, again a step at a time.
  fs::current_path(root_ / "b");
  for (int i = 0; i < 22; ++i) fs::current_path(step);
  fs::remove("deep.ssa");
  // Each round leaves a folder before removing it, as remove takes only empty ones. TearDown works
  // with full names, which would be too long here.
  for (int i = 0; i < 22; ++i) {
    fs::current_path("..");
    fs::remove(step);
  }
  fs::current_path(here);
}

TEST_F(WalkInFolder, AFolderWithoutPermissionsIsOneFault) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  touch("a/x.ssa");
  touch("c/z.ssa");
  touch("p/y.ssa");
  fs::permissions(root_ / "p", fs::perms::none);
  // The fault stands where the folder sorts, and y.ssa inside it is not reported.
  EXPECT_EQ(walk(root_.string()), (Words{"a/x.ssa", "c/z.ssa", "p (Permission denied)"}));
}

TEST(ResponseFiles, ThatCannotBeAListOfNamesFail) {
  // Neither device ever comes to an end, so the call returns only because the NUL bytes are
  // noticed along the way.
  for (const char* name : {"@/dev/zero", "@/dev/urandom"}) {
    try {
      expand_args({"a.ssa", name});
      ADD_FAILURE() << name << " was read";
    } catch (const ArgsFault& f) {
      // The fault names the argument as it was given, with its '@'.
      EXPECT_EQ(f.name, name);
      EXPECT_EQ(f.reason, "not a list of names: it holds NUL bytes");
    }
  }
  const fs::path big = fs::temp_directory_path() / ("quorvex_big_" + std::to_string(getpid()) + ".rsp");
  {
    std::ofstream out(big, std::ios::binary);
    const std::string line(1 << 20, 'a');
    // The <= writes one block of 1 MiB more than the limit holds: 65 for a limit of 64 MiB. The
    // text has no NUL, so size is the only ground for refusal.
    for (size_t i = 0; i <= kResponseFileLimit >> 20; ++i) out << line;
  }
  try {
    std::string arg = big.string();
    arg.insert(arg.begin(), '@');
    expand_args({arg});
    ADD_FAILURE() << "a response file over the limit was read";
  } catch (const ArgsFault& f) {
    EXPECT_EQ(f.reason, "not a list of names: over 64 MiB");
  }
  fs::remove(big);
}

}  // namespace
}  // namespace quorvex
