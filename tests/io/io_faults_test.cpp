// Runs the real quorvex executable against failing file systems: inputs that
// cannot be read, outputs that cannot be created or written, and a run that
// is killed half-way. Each fault must be reported as a failed file, and no
// output may ever be left half-written or replace an earlier one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPjs = "\nConverting Phoenix Japanimation Society script ";
constexpr std::string_view kFailed = "\nSome file(s) may have failed to convert properly.\n";

using test_support::read_file;
using test_support::write_file;

std::set<std::string> list_dir(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// `lines` timed lines of a Phoenix script, each about 80 bytes of output.
std::string big_pjs(int lines) {
  std::string s;
  const std::string text(60, 'x');
  for (int i = 0; i < lines; ++i) s += std::to_string(i) + "," + std::to_string(i + 5) + ",\"" + text + "\"\n";
  return s;
}

struct Started {
  pid_t pid = -1;
  fs::path console;
  fs::path errors;
};

// Starts the program in `cwd`, its console and standard error going to
// files beside it; `in_child` adjusts the child (limits, signals, the
// console) before it runs.
Started start(const std::vector<std::string>& args, const fs::path& cwd,
          const std::function<void()>& in_child = [] {}) {
  std::vector<std::string> argv_s{QUORVEX_PROGRAM};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  Started r;
  r.console = cwd.parent_path() / (cwd.filename().string() + ".console");
  r.errors = cwd.parent_path() / (cwd.filename().string() + ".errors");
  r.pid = fork();
  if (r.pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int fd = open(r.console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int efd = open(r.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || efd < 0) _exit(126);
    dup2(fd, 1);
    dup2(efd, 2);
    close(fd);
    close(efd);
    signal(SIGPIPE, SIG_DFL);
    in_child();
    execv(argv[0], argv.data());
    _exit(127);
  }
  return r;
}

struct Result {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string console;
  std::string errors;  // standard error
};

Result finish(const Started& r) {
  int ws = 0;
  waitpid(r.pid, &ws, 0);
  Result res;
  if (WIFEXITED(ws)) res.exit_status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) res.signal = WTERMSIG(ws);
  res.console = read_file(r.console);
  res.errors = read_file(r.errors);
  fs::remove(r.console);
  fs::remove(r.errors);
  return res;
}

Result run(const std::vector<std::string>& args, const fs::path& cwd,
           const std::function<void()>& in_child = [] {}) {
  return finish(start(args, cwd, in_child));
}

class IoFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = fs::temp_directory_path() / ("quorvex-io-" + std::to_string(getpid())) / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Give back write permission so that the folder can go.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_.parent_path());
  }
  fs::path dir_;
};

TEST_F(IoFaults, InputThatIsAFolderIsAFailedFile) {
  fs::create_directory(dir_ / "talk.pjs");
  write_file(dir_ / "talk.qz", "earlier\n");
  write_file(dir_ / "next.pjs", "1,2,\"a\"\n");

  const Result r = run({"talk.pjs", "next.pjs"}, dir_);
  EXPECT_EQ(r.console, std::string(kPjs) + "talk.pjs\nError in file!\n" + std::string(kPjs) + "next.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors, "quorvex: talk.pjs: Is a directory\nquorvex: 2 files: 1 converted, 1 failed, 0 with warnings\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(read_file(dir_ / "talk.qz"), "earlier\n");
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{"talk.pjs", "talk.qz", "next.pjs", "next.qz"}));
}

// A full disk, played by a file-size limit: whether the caller left SIGXFSZ
// at its default or ignored it, the write fails and the run reports it and
// goes on (the signal would otherwise end the whole run). The earlier
// output stays and nothing else.
class FileSizeLimit : public IoFaults, public ::testing::WithParamInterface<bool> {};

TEST_P(FileSizeLimit, LeavesTheEarlierOutputAlone) {
  const bool ignore_signal = GetParam();
  write_file(dir_ / "big.pjs", big_pjs(40000));  // about 3 MB of output
  write_file(dir_ / "big.qz", "earlier\n");
  write_file(dir_ / "small.pjs", "1,2,\"a\"\n");

  const Result r = run({"big.pjs", "small.pjs"}, dir_, [ignore_signal] {
    const rlimit lim{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &lim);
    const rlimit no_core{0, 0};  // SIGXFSZ would leave one in the folder
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.console, std::string(kPjs) + "big.pjs\nError in file!\n" + std::string(kPjs) + "small.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')), "quorvex: big.qz: File too large");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{"big.pjs", "big.qz", "small.pjs", "small.qz"}));
  EXPECT_EQ(read_file(dir_ / "big.qz"), "earlier\n");
}

INSTANTIATE_TEST_SUITE_P(SignalIgnoredOrNot, FileSizeLimit, ::testing::Bool());

// An input too large for the memory at hand, played by a limit on the
// address space: SubSonic keeps a stop time for every numbered line, and
// 2.5 million of them take more than the limit leaves. That file fails on
// its own, without an output, and the next one converts.
TEST_F(IoFaults, InputTooLargeForTheMemoryFailsAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
#endif
  std::string lines;
  for (int i = 0; i < 2500000; ++i) lines += "1 1\n";
  write_file(dir_ / "big.sub", lines);
  write_file(dir_ / "small.pjs", "1,2,\"a\"\n");

  const Result r = run({"big.sub", "small.pjs"}, dir_, [] {
    const rlimit lim{24 << 20, 24 << 20};
    setrlimit(RLIMIT_AS, &lim);
  });
  EXPECT_EQ(r.console, "\nConverting SubSonic script big.sub\nError in file!\n" + std::string(kPjs) + "small.pjs\n" +
                           std::string(kFailed));
  EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')), "quorvex: big.sub: not enough memory to convert it");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{"big.sub", "small.pjs", "small.qz"}));
}

// Names that cannot be created print their message before any reader runs.
TEST_F(IoFaults, OutputThatCannotBeCreated) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> setup;  // makes talk.qz in the folder given impossible
    bool permissions = false;                    // root writes anyway
  };
  const std::vector<Case> cases = {
      {"name is a folder", [](const fs::path& d) { fs::create_directory(d / "talk.qz"); }},
      {"folder not writable",
       [](const fs::path& d) { fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec); }, true},
      {"file not writable",
       [](const fs::path& d) {
         write_file(d / "talk.qz", "earlier\n");
         fs::permissions(d / "talk.qz", fs::perms::owner_read);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.permissions && geteuid() == 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": root may write anywhere\n";
      continue;
    }
    const fs::path d = dir_ / "case";
    fs::create_directories(d);
    write_file(d / "talk.pjs", "1,2,\"a\"\n");
    c.setup(d);
    const std::set<std::string> before = list_dir(d);
    const Result r = run({"talk.pjs"}, d);
    EXPECT_EQ(r.console, std::string(kPjs) + "talk.pjs\nCould not create output file." + std::string(kFailed));
    EXPECT_EQ(r.exit_status, 1);
    fs::permissions(d, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(list_dir(d), before);
    std::error_code ec;
    fs::permissions(d / "talk.qz", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(d);
  }
}

// Replacing a file keeps what a rewrite in place would: its permissions, and
// a link stays a link to the file that gets the new text.
TEST_F(IoFaults, ReplacedOutputKeepsModeAndLinks) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  write_file(dir_ / "real.qz", "earlier\n");
  fs::permissions(dir_ / "real.qz", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.qz", dir_ / "talk.qz");

  const Result r = run({"talk.pjs"}, dir_);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "talk.qz")));
  EXPECT_NE(read_file(dir_ / "real.qz").find("0:00:00.10 0:00:00.20 D a\n"), std::string::npos);
  EXPECT_EQ(fs::status(dir_ / "real.qz").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{"talk.pjs", "talk.qz", "real.qz"}));
}

// A name near the system's limit leaves no room for a temporary name built
// from it; the conversion still succeeds and leaves nothing else behind.
TEST_F(IoFaults, OutputNameNearTheLengthLimit) {
  const std::string base(250, 'n');
  write_file(dir_ / (base + ".pjs"), "1,2,\"a\"\n");
  const Result r = run({base + ".pjs"}, dir_);
  EXPECT_EQ(r.console, std::string(kPjs) + base + ".pjs\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{base + ".pjs", base + ".qz"}));
}

// The input is a pipe that the test feeds: the program is surely in the
// middle of its conversion, its output partly written, when the signal comes.
class Killed : public IoFaults, public ::testing::WithParamInterface<int> {};

TEST_P(Killed, MidConversionLeavesTheEarlierOutput) {
  const int sig = GetParam();
  ASSERT_EQ(mkfifo((dir_ / "big.pjs").c_str(), 0644), 0);
  write_file(dir_ / "big.qz", "earlier\n");

  const Started r = start({"big.pjs"}, dir_);
  signal(SIGPIPE, SIG_IGN);  // a program that died early fails the writes below
  // The pipe opens for writing once the program has opened it for reading
  // (the guard ends the wait for a program that never starts).
  int fd = -1;
  for (int wait = 0; wait < 20000 && fd < 0; ++wait) {
    fd = open((dir_ / "big.pjs").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(fd, 0) << "the program did not open its input";
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const std::string chunk = big_pjs(1000);
  // Feed until the temporary output holds data (a guard ends a stuck run).
  bool partial = false;
  for (int round = 0; round < 2000 && !partial; ++round) {
    ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n != "big.pjs" && n != "big.qz" && e.is_regular_file() && e.file_size() > 0) partial = true;
    }
  }
  ASSERT_TRUE(partial) << "no partial output appeared";
  kill(r.pid, sig);
  const Result res = finish(r);
  close(fd);

  EXPECT_EQ(res.signal, sig);
  EXPECT_EQ(read_file(dir_ / "big.qz"), "earlier\n");
  EXPECT_EQ(list_dir(dir_), (std::set<std::string>{"big.pjs", "big.qz"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Killed, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return "signal" + std::to_string(info.param); });

}  // namespace

// Why a file failed, on standard error after the console text; the summary
// follows the last file.
TEST_F(IoFaults, ReasonsOnStandardError) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> setup;  // the folder holds talk.pjs
    std::vector<std::string> args;
    std::string console_tail;  // after the "Converting" line
    std::string reason;        // the first line of standard error
  };
  const std::string summary = "quorvex: 1 file: 0 converted, 1 failed, 0 with warnings\n";
  const std::vector<Case> cases = {
      {"missing input", [](const fs::path&) {}, {"gone.pjs"}, "Input file not found.\n",
       "quorvex: gone.pjs: No such file or directory\n"},
      {"parent is a file", [](const fs::path&) {}, {"talk.pjs/x.pjs"}, "Input file not found.\n",
       "quorvex: talk.pjs/x.pjs: Not a directory\n"},
      {"output is a folder", [](const fs::path& d) { fs::create_directory(d / "talk.qz"); }, {"talk.pjs"},
       "Could not create output file.", "quorvex: talk.qz: Is a directory\n"},
      {"disk full", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "talk.qz"); }, {"talk.pjs"},
       "Error in file!\n", "quorvex: talk.qz: No space left on device\n"},
      {"output is its input", [](const fs::path& d) { fs::create_symlink("talk.pjs", d / "talk.qz"); },
       {"talk.pjs"}, "Could not create output file.", "quorvex: talk.qz: the output would replace its input\n"},
      {"output is its input by a hard link", [](const fs::path& d) { fs::create_hard_link(d / "talk.pjs", d / "talk.qz"); },
       {"talk.pjs"}, "Could not create output file.", "quorvex: talk.qz: the output would replace its input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / "case";
    fs::create_directories(d);
    write_file(d / "talk.pjs", "1,2,\"a\"\n");
    c.setup(d);
    const Result r = run(c.args, d);
    EXPECT_EQ(r.console, std::string(kPjs) + c.args[0] + "\n" + c.console_tail + std::string(kFailed));
    EXPECT_EQ(r.errors, c.reason + summary);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(read_file(d / "talk.pjs"), "1,2,\"a\"\n");
    fs::remove_all(d);
  }
}

// A console that cannot be written fails the run, but every file is still
// converted.
TEST_F(IoFaults, ConsoleThatCannotBeWritten) {
  write_file(dir_ / "talk.pjs", "1,2,\"a\"\n");
  struct Case {
    std::string name;
    std::function<void()> console;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"full", [] {
         const int fd = open("/dev/full", O_WRONLY);
         dup2(fd, 1);
         close(fd);
       },
       "quorvex: standard output: No space left on device\n"},
      {"broken pipe", [] {
         int p[2];
         if (pipe(p) != 0) _exit(126);
         close(p[0]);
         dup2(p[1], 1);
         close(p[1]);
       },
       "quorvex: standard output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "talk.qz");
    const Result r = run({"talk.pjs"}, dir_, c.console);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.errors, c.reason);
    EXPECT_NE(read_file(dir_ / "talk.qz").find("0:00:00.10 0:00:00.20 D a\n"), std::string::npos);
  }
}
