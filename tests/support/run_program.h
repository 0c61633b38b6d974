// Runs a program the way its users do, in a folder of its own, for the tests
// that look at its console, its standard error and the files it leaves.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace test_support {

struct RunOptions {
  // Fed to the program's standard input through a pipe, when given.
  const std::string* input = nullptr;
  // Adjusts the child (limits, signals, the console) before it runs.
  std::function<void()> in_child;
  // Ends a run that hangs after this many seconds; 0 lets it run.
  unsigned guard_seconds = 0;
};

struct Started {
  pid_t pid = -1;
  std::filesystem::path console;
  std::filesystem::path errors;
};

struct Ran {
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string console;
  std::string errors;  // standard error
};

// Starts `argv` (its first word looked up on PATH when it names no folder)
// in `cwd`, its console and standard error going to files beside `cwd`, and
// returns once any input is written.
inline Started start_program(std::vector<std::string> argv, const std::filesystem::path& cwd,
                             const RunOptions& options = {}) {
  std::vector<char*> words;
  for (auto& a : argv) words.push_back(a.data());
  words.push_back(nullptr);

  Started r;
  r.console = cwd.parent_path() / (cwd.filename().string() + ".console");
  r.errors = cwd.parent_path() / (cwd.filename().string() + ".errors");
  const std::string* input = options.input;
  int feed[2] = {-1, -1};
  if (input && pipe(feed) != 0) return r;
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
    if (input) {
      dup2(feed[0], 0);
      close(feed[0]);
      close(feed[1]);
    }
    signal(SIGPIPE, SIG_DFL);
    if (options.guard_seconds > 0) alarm(options.guard_seconds);
    if (options.in_child) options.in_child();
    execvp(words[0], words.data());
    _exit(127);
  }
  if (input) {
    close(feed[0]);
    // A program that stops reading early must not end the test.
    signal(SIGPIPE, SIG_IGN);
    for (std::size_t done = 0; r.pid > 0 && done < input->size();) {
      const ssize_t n = write(feed[1], input->data() + done, input->size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(feed[1]);
  }
  return r;
}

// Waits for a started program and collects what it wrote.
inline Ran finish_program(const Started& started) {
  Ran res;
  if (started.pid <= 0) return res;
  int ws = 0;
  waitpid(started.pid, &ws, 0);
  if (WIFEXITED(ws)) res.exit_status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) res.signal = WTERMSIG(ws);
  res.console = read_file(started.console);
  res.errors = read_file(started.errors);
  std::filesystem::remove(started.console);
  std::filesystem::remove(started.errors);
  return res;
}

inline Ran run_program(std::vector<std::string> argv, const std::filesystem::path& cwd,
                       const RunOptions& options = {}) {
  return finish_program(start_program(std::move(argv), cwd, options));
}

}  // namespace test_support
