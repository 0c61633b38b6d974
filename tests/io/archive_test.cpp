// Whole archives and pipes against the real executable: the "-" filter, a
// script read from a pipe, outputs that are pipes, bounded response files,
// names that hold control characters, --crlf, --jobs against one job, and
// --output-dir on folders that cannot take the outputs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/crlf.h"
#include "support/files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using test_support::read_file;
using test_support::write_file;

constexpr std::string_view kFailed = "\nSome file(s) may have failed to convert properly.\n";

using Result = test_support::Ran;

// Runs the program in `cwd`; `input`, if any, is fed to it through a pipe;
// `in_child` adjusts the child before it runs. A guard ends a run that hangs.
Result run(const std::vector<std::string>& args, const fs::path& cwd, const std::string* input = nullptr,
           const std::function<void()>& in_child = [] {}) {
  std::vector<std::string> argv{QUORVEX_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::run_program(std::move(argv), cwd,
                                   {.input = input, .in_child = in_child, .guard_seconds = 60});
}

std::set<std::string> list_tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) names.insert(fs::relative(e.path(), root).generic_string());
  return names;
}

std::map<std::string, std::string> tree_bytes(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_tree(root)) files[name] = read_file(root / name);
  return files;
}

// The largest input of each extension among the end-to-end cases.
std::map<std::string, fs::path> sample_inputs() {
  std::map<std::string, fs::path> best;
  for (const auto& e : fs::recursive_directory_iterator(QUORVEX_E2E_CASES)) {
    if (!e.is_regular_file() || e.path().parent_path().filename() != "in") continue;
    std::string ext = e.path().extension().string();
    if (ext.size() < 2) continue;
    ext = ext.substr(1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!std::set<std::string>{"tts", "tt", "pjs", "tim", "pan", "sb", "zeg", "scr", "ssa", "sub"}.count(ext))
      continue;
    if (!best.count(ext) || fs::file_size(e.path()) > fs::file_size(best[ext])) best[ext] = e.path();
  }
  return best;
}

// `text` with "-" for each `name` in it.
std::string named_as_dash(const std::string& text, const std::string& name) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(name, from)) != std::string::npos; from = at + name.size())
    out.append(text, from, at - from).append("-");
  return out.append(text, from, std::string::npos);
}

// What a run that tells `console` and `errors` tells on one stream: each
// file's console text, then its reasons; the warning line and the summary
// at the end.
std::string as_one_stream(std::string console, const std::string& errors) {
  std::string warning;
  if (console.ends_with(kFailed)) {
    console.resize(console.size() - kFailed.size());
    warning = kFailed;
  }
  const size_t summary = errors.rfind("quorvex: 1 file: ");
  if (summary == std::string::npos) return console + errors + warning;
  return console + errors.substr(0, summary) + warning + errors.substr(summary);
}

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("quorvex-archive-" + std::to_string(getpid())) / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (const fs::path& m : mounts_) umount2(m.c_str(), MNT_DETACH);
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_.parent_path());
  }
  // A small file system of its own at `where` (root only); false if none.
  bool mount_small(const fs::path& where, const char* options) {
    fs::create_directories(where);
    if (mount("quorvex-test", where.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(where);
    return true;
  }
  fs::path dir_;
  std::vector<fs::path> mounts_;
};

// Every format converts from a pipe to the bytes it gives from a file, the
// SubSonic reader (which reads its input twice) too; the console text goes
// to standard error then.
TEST_F(Archive, FilterConvertsEveryFormatFromAPipe) {
  const auto samples = sample_inputs();
  ASSERT_EQ(samples.size(), 10u);
  for (const auto& [ext, path] : samples) {
    SCOPED_TRACE(path.string());
    const std::string bytes = read_file(path);
    const std::string name = std::string("talk.").append(ext);
    write_file(dir_ / name, bytes);
    const Result file = run({name}, dir_);
    const Result pipe = run({std::string("--from=").append(ext), "-"}, dir_, &bytes);
    EXPECT_EQ(pipe.exit_status, file.exit_status);
    EXPECT_EQ(pipe.console, read_file(dir_ / "talk.qz"));
    EXPECT_EQ(pipe.errors, as_one_stream(named_as_dash(file.console, name), named_as_dash(file.errors, name)));
    fs::remove(dir_ / "talk.qz");
  }
  EXPECT_EQ(list_tree(dir_).size(), 10u);  // the inputs, nothing left behind
}

// Standard input named twice: the second reads what the first left, nothing.
TEST_F(Archive, FilterTwice) {
  const std::string script = "1,2,\"a\"\n";
  write_file(dir_ / "a.pjs", script);
  write_file(dir_ / "empty.pjs", "");
  ASSERT_EQ(run({"a.pjs", "empty.pjs"}, dir_).exit_status, 0);
  const Result r = run({"--from=pjs", "-", "-"}, dir_, &script);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.console, read_file(dir_ / "a.qz") + read_file(dir_ / "empty.qz"));
}

TEST_F(Archive, FilterFaults) {
  const std::string script = "1,2,\"a\"\n";
  // A console that cannot take the script, and an input that cannot be read.
  const Result full = run({"--from=pjs", "-"}, dir_, &script, [] {
    const int fd = open("/dev/full", O_WRONLY);
    dup2(fd, 1);
    close(fd);
  });
  EXPECT_EQ(full.exit_status, 1);
  EXPECT_EQ(full.errors, "\nConverting Phoenix Japanimation Society script -\nError in file!\n"
                         "quorvex: standard output: No space left on device\n" +
                             std::string(kFailed) + "quorvex: 1 file: 0 converted, 1 failed, 0 with warnings\n");
  const Result unreadable = run({"--from=sub", "-"}, dir_, nullptr, [] {
    const int fd = open("/", O_RDONLY | O_DIRECTORY);
    dup2(fd, 0);
    close(fd);
  });
  EXPECT_EQ(unreadable.exit_status, 1);
  EXPECT_EQ(unreadable.errors, "\nConverting SubSonic script -\nInput file not found.\nquorvex: -: Is a directory\n" +
                                   std::string(kFailed) + "quorvex: 1 file: 0 converted, 1 failed, 0 with warnings\n");
  EXPECT_TRUE(list_tree(dir_).empty());
}

// A SubSonic script named on the command line that is a pipe converts as
// the file would, without a header-only output.
TEST_F(Archive, SubSonicFromANamedPipe) {
  const std::string bytes = read_file(sample_inputs().at("sub"));
  write_file(dir_ / "file.sub", bytes);
  const Result file = run({"file.sub"}, dir_);
  ASSERT_EQ(mkfifo((dir_ / "pipe.sub").c_str(), 0644), 0);
  std::thread feeder([&] {
    const int fd = open((dir_ / "pipe.sub").c_str(), O_WRONLY);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  const Result pipe = run({"pipe.sub"}, dir_);
  feeder.join();
  EXPECT_EQ(pipe.exit_status, file.exit_status);
  EXPECT_EQ(read_file(dir_ / "pipe.qz"), read_file(dir_ / "file.qz"));
  EXPECT_EQ(list_tree(dir_), (std::set<std::string>{"file.sub", "file.qz", "pipe.sub", "pipe.qz"}));
}

// An output name that is a pipe would wait for a reader forever: refused,
// and the run goes on.
TEST_F(Archive, OutputThatIsAPipeIsRefused) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  write_file(dir_ / "next.pjs", "1,2,\"b\"\n");
  ASSERT_EQ(mkfifo((dir_ / "talk.qz").c_str(), 0644), 0);
  const Result r = run({"talk.pjs", "next.pjs"}, dir_);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.console, "\nConverting Phoenix Japanimation Society script talk.pjs\nCould not create output file."
                       "\nConverting Phoenix Japanimation Society script next.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors, "quorvex: talk.qz: not a regular file\nquorvex: 2 files: 1 converted, 1 failed, 0 with warnings\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(fs::is_fifo(dir_ / "talk.qz"));
  EXPECT_EQ(list_tree(dir_), (std::set<std::string>{"talk.pjs", "talk.qz", "next.pjs", "next.qz"}));
}

// Response files that cannot be held end the run with a reason, never an
// abort, and nothing is converted.
TEST_F(Archive, ResponseFilesThatCannotBeHeld) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  const Result zero = run({"talk.pjs", "@/dev/zero"}, dir_);
  EXPECT_EQ(zero.exit_status, 1);
  EXPECT_EQ(zero.console, "");
  EXPECT_EQ(zero.errors, "quorvex: @/dev/zero: not a list of names: it holds NUL bytes\n");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Names that do not fit in the memory at hand.
  std::string names;
  for (int i = 0; names.size() < (40u << 20); ++i) names += "name" + std::to_string(i) + ".pjs ";
  write_file(dir_ / "many.rsp", names);
  const Result many = run({"@many.rsp"}, dir_, nullptr, [] {
    const rlimit lim{48 << 20, 48 << 20};
    setrlimit(RLIMIT_AS, &lim);
  });
  EXPECT_EQ(many.signal, 0);
  EXPECT_EQ(many.exit_status, 1);
  EXPECT_EQ(many.errors, "quorvex: arguments: not enough memory to expand them\n");
  fs::remove(dir_ / "many.rsp");
#endif
  EXPECT_EQ(list_tree(dir_), (std::set<std::string>{"talk.pjs"}));
}

// A name that holds a newline cannot forge a line of standard error; the
// console shows it as it is.
TEST_F(Archive, NamesWithControlCharactersAreQuotedOnStandardError) {
  const std::string name = "x\n1: warning: forged\t.sb";
  write_file(dir_ / name, "a record cut short\n");
  const Result r = run({name, "gone\x1b.pjs"}, dir_);
  EXPECT_EQ(r.console.substr(0, r.console.find(".sb") + 4), "\nConverting Subtitle script " + name + "\n");
  const std::string shown = "'x'$'\\n''1: warning: forged'$'\\t''.sb'";
  EXPECT_NE(r.errors.find(shown + ":1: warning: "), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("quorvex: 'gone'$'\\033''.pjs': No such file or directory\n"), std::string::npos)
      << r.errors;
  EXPECT_EQ(r.errors.find("\n1: warning"), std::string::npos);
}

TEST_F(Archive, CrLfOutputs) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n3,4,\"b\"\n");
  ASSERT_EQ(run({"talk.pjs"}, dir_).exit_status, 0);
  const std::string plain = read_file(dir_ / "talk.qz");
  const Result r = run({"--crlf", "--output-dir=w", "talk.pjs"}, dir_);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(read_file(dir_ / "w" / "talk.qz"), test_support::crlf(plain));
  EXPECT_EQ(r.console, "\nConverting Phoenix Japanimation Society script talk.pjs\n");
  const std::string in = "1,2,\"a\"\n";
  EXPECT_EQ(run({"--crlf", "--from=pjs", "-"}, dir_, &in).console, test_support::crlf(plain.substr(0, plain.find("0:00:00.30"))));
}

// Many jobs tell and write byte for byte what one job does, in argument
// order, with failing files among them: every end-to-end input as one
// archive, named files that fail, a folder without permission to be read.
TEST_F(Archive, ManyJobsAsOne) {
  fs::copy(QUORVEX_E2E_CASES, dir_ / "tree", fs::copy_options::recursive);
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  write_file(dir_ / "talk.tim", "1,2,\"b\"\n");
  const std::vector<std::string> tail = {"missing.ssa", "talk.pjs", "tree", "odd.txt", "talk.tim", "tree/sub"};
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "with -v" : "without -v");
    Result one;
    std::map<std::string, std::string> written;
    for (const char* jobs : {"--jobs=1", "--jobs=8", "--jobs=0", "--jobs=3"}) {
      SCOPED_TRACE(jobs);
      fs::remove_all(dir_ / "out");
      std::vector<std::string> args = {jobs, "--recursive", "--output-dir=out"};
      if (verbose) args.insert(args.begin(), "-v");
      args.insert(args.end(), tail.begin(), tail.end());
      const Result r = run(args, dir_);
      if (std::string_view(jobs) == "--jobs=1") {
        one = r;
        written = tree_bytes(dir_ / "out");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_GT(written.size(), 50u);
        continue;
      }
      EXPECT_EQ(r.exit_status, one.exit_status);
      EXPECT_EQ(r.console, one.console);
      EXPECT_EQ(r.errors, one.errors);
      EXPECT_EQ(tree_bytes(dir_ / "out"), written);
    }
  }
}

// A folder named as the output of a script beside it, walked first: the
// script's output fails as a folder whatever the jobs (were the file
// converted first, the folder would fail instead).
TEST_F(Archive, FolderNamedAsAnOutput) {
  fs::create_directories(dir_ / "tree" / "ep.qz");
  write_file(dir_ / "tree" / "ep.qz" / "in.pjs", "1,2,\"c\"\n");
  write_file(dir_ / "tree" / "ep.ssa", "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,,d\n");
  for (int k = 0; k < 8; ++k) write_file(dir_ / "tree" / ("f" + std::to_string(k) + ".pjs"), "1,2,\"f\"\n");
  const Result one = run({"--recursive", "--output-dir=out", "tree"}, dir_);
  EXPECT_NE(one.errors.find("quorvex: out/ep.qz: Is a directory\n"), std::string::npos) << one.errors;
  const auto written = tree_bytes(dir_ / "out");
  for (int round = 0; round < 20; ++round) {
    fs::remove_all(dir_ / "out");
    const Result r = run({"--jobs=8", "--recursive", "--output-dir=out", "tree"}, dir_);
    ASSERT_EQ(r.console, one.console);
    ASSERT_EQ(r.errors, one.errors);
    ASSERT_EQ(tree_bytes(dir_ / "out"), written);
  }
}

TEST_F(Archive, OutputFoldersThatCannotTakeTheOutputs) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  const std::string converting = "\nConverting Phoenix Japanimation Society script talk.pjs\n";
  const std::string summary = "quorvex: 1 file: 0 converted, 1 failed, 0 with warnings\n";
  // A file where the folder should be.
  write_file(dir_ / "file", "x");
  Result r = run({"--output-dir=file", "talk.pjs"}, dir_);
  EXPECT_EQ(r.console, converting + "Could not create output file." + std::string(kFailed));
  EXPECT_EQ(r.errors, "quorvex: file/talk.qz: Not a directory\n" + summary);
  EXPECT_EQ(r.exit_status, 1);
  // The output would be the input itself, through a link in the folder.
  fs::create_directory(dir_ / "links");
  fs::create_symlink("../talk.pjs", dir_ / "links" / "talk.qz");
  r = run({"--output-dir=links", "talk.pjs"}, dir_);
  EXPECT_EQ(r.errors, "quorvex: links/talk.qz: the output would replace its input\n" + summary);
  EXPECT_EQ(read_file(dir_ / "talk.pjs"), "1,2,\"a\"\n");
  EXPECT_EQ(fs::read_symlink(dir_ / "links" / "talk.qz"), "../talk.pjs");
  EXPECT_EQ(list_tree(dir_ / "links").size(), 1u);
}

// A folder that is full: the earlier output stays, no temporary file is
// left, and the next file is tried (and fits). A folder that may not be
// written: every file fails with the reason.
TEST_F(Archive, FullAndReadOnlyOutputFolders) {
  if (geteuid() != 0 || !mount_small(dir_ / "full", "size=64k")) GTEST_SKIP() << "needs root to mount a small tmpfs";
  std::string big;
  for (int i = 0; i < 4000; ++i) big += std::to_string(i) + "," + std::to_string(i + 1) + ",\"" + std::string(40, 'x') + "\"\n";
  write_file(dir_ / "big.pjs", big);
  write_file(dir_ / "small.pjs", "1,2,\"a\"\n");
  write_file(dir_ / "full" / "big.qz", "earlier\n");
  Result r = run({"--output-dir=full", "big.pjs", "small.pjs"}, dir_);
  EXPECT_EQ(r.console, "\nConverting Phoenix Japanimation Society script big.pjs\nError in file!\n"
                       "\nConverting Phoenix Japanimation Society script small.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors, "quorvex: full/big.qz: No space left on device\n"
                      "quorvex: 2 files: 1 converted, 1 failed, 0 with warnings\n");
  EXPECT_EQ(read_file(dir_ / "full" / "big.qz"), "earlier\n");
  EXPECT_EQ(list_tree(dir_ / "full"), (std::set<std::string>{"big.qz", "small.qz"}));

  // A new output that does not fit: nothing of it is left, named or not.
  fs::remove(dir_ / "full" / "big.qz");
  r = run({"--output-dir=full", "big.pjs"}, dir_);
  EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')), "quorvex: full/big.qz: No space left on device");
  EXPECT_EQ(list_tree(dir_ / "full"), (std::set<std::string>{"small.qz"}));
  EXPECT_EQ(run({"--output-dir=full", "small.pjs"}, dir_).exit_status, 0);

  ASSERT_TRUE(mount_small(dir_ / "ro", "size=64k"));
  ASSERT_EQ(mount(nullptr, (dir_ / "ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  r = run({"--recursive", "--output-dir=ro/out", "small.pjs"}, dir_);
  EXPECT_EQ(r.errors, "quorvex: ro/out/small.qz: Read-only file system\n"
                      "quorvex: 1 file: 0 converted, 1 failed, 0 with warnings\n");
  EXPECT_EQ(r.exit_status, 1);
}

// A run killed while it writes an output that did not exist before leaves
// no file of it, named or not.
TEST_F(Archive, KilledWhileWritingANewOutput) {
  ASSERT_EQ(mkfifo((dir_ / "big.pjs").c_str(), 0644), 0);
  const test_support::Started started =
      test_support::start_program({QUORVEX_PROGRAM, "--output-dir=out", "big.pjs"}, dir_);
  signal(SIGPIPE, SIG_IGN);
  const int fd = open((dir_ / "big.pjs").c_str(), O_WRONLY);  // the program opened it
  ASSERT_GE(fd, 0);
  std::string chunk;
  for (int i = 0; i < 20000; ++i) chunk += std::to_string(i) + "," + std::to_string(i + 1) + ",\"text\"\n";
  // More than the pipe holds: the program has read some and written some.
  ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  kill(started.pid, SIGTERM);
  const Result r = test_support::finish_program(started);
  close(fd);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(list_tree(dir_), (std::set<std::string>{"big.pjs"}));
}

// Inputs that go away while the run is under way (here while it waits for
// a pipe named before them) fail on their own; the rest goes on.
TEST_F(Archive, FolderThatGoesDuringTheRun) {
  fs::create_directories(dir_ / "tree" / "a");
  fs::create_directories(dir_ / "tree" / "b");
  write_file(dir_ / "tree" / "a" / "one.pjs", "1,2,\"a\"\n");
  write_file(dir_ / "tree" / "b" / "two.pjs", "1,2,\"b\"\n");
  ASSERT_EQ(mkfifo((dir_ / "first.pjs").c_str(), 0644), 0);
  std::thread remover([&] {
    const int fd = open((dir_ / "first.pjs").c_str(), O_WRONLY);  // the program opened it: the walk is done
    fs::remove_all(dir_ / "tree" / "a");
    if (fd >= 0) {
      (void)!write(fd, "1,2,\"c\"\n", 8);
      close(fd);
    }
  });
  const Result r = run({"--recursive", "--output-dir=out", "first.pjs", "tree"}, dir_);
  remover.join();
  EXPECT_EQ(r.console, "\nConverting Phoenix Japanimation Society script first.pjs\n"
                       "\nConverting Phoenix Japanimation Society script tree/a/one.pjs\nInput file not found.\n"
                       "\nConverting Phoenix Japanimation Society script tree/b/two.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors, "quorvex: tree/a/one.pjs: No such file or directory\n"
                      "quorvex: 3 files: 2 converted, 1 failed, 0 with warnings\n");
  EXPECT_EQ(list_tree(dir_ / "out"), (std::set<std::string>{"first.qz", "b/two.qz"}));
}

}  // namespace
