#include "driver/outfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "util/filename.h"
#include "util/host.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <random>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorvex {

namespace {

// The temporary files of the conversions under way, for the signal handler:
// one slot for each thread that ever made one, chained and never freed (a
// handful), each holding its thread's one pending output at a time.
struct PendingSlot {
  // kCreating while the file is being made and not yet recorded: the
  // handler waits for that to end, which takes an instant.
  enum : int { kNone, kCreating, kCreated };
  std::atomic<int> state{kNone};
  std::atomic<const char*> path{nullptr};
  PendingSlot* next = nullptr;
};
std::atomic<PendingSlot*> g_slots{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

PendingSlot& own_slot() {
  thread_local PendingSlot* const slot = [] {
    auto* s = new PendingSlot;
    s->next = g_slots.load();
    while (!g_slots.compare_exchange_weak(s->next, s)) {
    }
    return s;
  }();
  return *slot;
}

extern "C" void remove_pending_and_stop(int sig) {
  for (PendingSlot* s = g_slots.load(); s; s = s->next) {
    int state = s->state.load();
    while (state == PendingSlot::kCreating) state = s->state.load();
    if (state != PendingSlot::kCreated) continue;
    if (const char* p = s->path.load()) {
#ifdef _WIN32
      _unlink(p);
#else
      unlink(p);
#endif
    }
  }
  // The handler was reset on entry: the signal now ends the program as it
  // would have without us.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

#ifndef _WIN32
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

// Holds the cleanup signals back while a temporary file is made and not yet
// recorded.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};
#endif

// Signals that end the program by default; those the caller ignores stay
// ignored.
void install_signal_handlers() {
#ifdef _WIN32
  for (int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, remove_pending_and_stop);
#else
  for (int sig : kCleanupSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_pending_and_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
#endif
}

void install_cleanup() {
  static const bool installed = (install_signal_handlers(), true);
  (void)installed;
}

void remove_file(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path_of(path), ec);
}

// The folder part of `path` with its trailing separator, or "" for a bare name.
std::string folder_of(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (host::is_path_separator(path[i - 1])) return path.substr(0, i);
  return {};
}

#ifdef _WIN32

// A new file under a name no one can guess, opened exclusively.
std::FILE* create_temp(const std::string& path, std::string& temp) {
  static std::random_device rd;
  static std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (const std::string& base : {path + ".", folder_of(path) + ".quorvex-"}) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temp = base;
      for (int k = 0; k < 8; ++k) temp += kChars[gen() % kChars.size()];
      const int fd = _open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
      if (fd >= 0) {
        if (std::FILE* f = _fdopen(fd, "wb")) return f;
        _close(fd);
        remove_file(temp);
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  temp.clear();
  return nullptr;
}

bool may_write(const std::string& path, bool& direct) {
  std::error_code ec;
  const auto st = std::filesystem::status(path_of(path), ec);
  if (!std::filesystem::exists(st)) return true;
  if (std::filesystem::is_directory(st)) return false;
  direct = !std::filesystem::is_regular_file(st);
  return (st.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

bool put_in_place(const std::string& temp, const std::string& path) {
  return MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

// The process's umask, taken once. Linux tells it without a change; else it
// is set and put back, which prepare_outputs() does before any other thread
// makes a file or folder.
mode_t process_umask() {
  static const mode_t mask = [] {
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      unsigned m = 0;
      bool found = false;
      while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &m) == 1;
      std::fclose(f);
      if (found) return static_cast<mode_t>(m);
    }
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

mode_t file_mode_for(const struct stat* existing) {
  if (existing) return existing->st_mode & 07777;
  return 0666 & ~process_umask();
}

// A new file under a name of its own beside `path`, opened for writing;
// -1 when none can be made.
int create_temp(const std::string& path, std::string& temp, const struct stat* existing) {
  temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0 && errno == ENAMETOOLONG) {
    temp = folder_of(path) + ".quorvex-XXXXXX";
    fd = mkstemp(temp.data());
  }
  if (fd < 0) {
    temp.clear();
    return -1;
  }
  // The finished file gets the permissions (and, where allowed, the owner)
  // a file created or rewritten under that name would have had.
  if (existing && fchown(fd, existing->st_uid, existing->st_gid) != 0) {
    // Only root may give a file to another owner; it is then ours.
  }
  fchmod(fd, file_mode_for(existing));
  return fd;
}

bool put_in_place(const std::string& temp, const std::string& path) {
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

#if defined(__linux__) && defined(O_TMPFILE)
// A file of no name in the folder of `path`, named when it is complete: one
// change of the folder instead of two (a create and a rename), which is what
// threads that write into one folder wait for; and a run killed half-way
// leaves nothing. Only for a name that does not exist (a link cannot replace
// a file). -1 where the file system or the system lacks it.
int create_unnamed(const std::string& path) {
  static const bool has_proc = access("/proc/self/fd", X_OK) == 0;
  if (!has_proc) return -1;
  const std::string folder = folder_of(path);
  // The mode a new file gets from open(), the umask applied.
  return open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives the unnamed file `fd` the name `path`; errno when it cannot.
bool name_unnamed(int fd, const std::string& path) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  // The name came to be meanwhile: a name of its own first, then over it.
  std::string temp = path + ".XXXXXX";
  const int reserved = mkstemp(temp.data());
  if (reserved < 0) return false;
  close(reserved);
  if (unlink(temp.c_str()) != 0 || linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return false;
  if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
  const int saved = errno;
  unlink(temp.c_str());
  errno = saved;
  return false;
}
#endif

#endif

}  // namespace

std::FILE* anonymous_file() {
#ifdef _WIN32
  // tmpfile() there makes its file in the root folder of the drive, which
  // users may not write: the temporary folder instead.
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameA(folder, "qzv", 0, name) == 0) return nullptr;
  const int fd = _open(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    DeleteFileA(name);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "w+b");
  if (!f) _close(fd);
  return f;
#else
  return std::tmpfile();
#endif
}

void prepare_outputs() {
  install_cleanup();
#ifndef _WIN32
  process_umask();
#endif
}

PendingOutput::PendingOutput(std::string path, bool crlf)
    : path_(std::move(path)), crlf_(crlf), sink_(Sink::adopt(nullptr)) {}


PendingOutput::~PendingOutput() { discard(); }

bool PendingOutput::open(bool absent) {
  if (open_temp(absent)) return true;
  if (not_regular_) return false;
  if (errno_ == 0) errno_ = errno != 0 ? errno : EIO;
  return false;
}

bool PendingOutput::open_temp(bool absent) {
  errno = 0;
  install_cleanup();
  // A link is written through, as rewriting the name in place would do.
  std::error_code ec;
  if (!absent && std::filesystem::is_symlink(std::filesystem::symlink_status(path_of(path_), ec))) {
    const auto target = std::filesystem::canonical(path_of(path_), ec);
    if (!ec) path_ = name_of(target);
  }

#ifdef _WIN32
  if (!absent && !may_write(path_, direct_)) {
    std::error_code dir_ec;
    errno_ = std::filesystem::is_directory(path_of(path_), dir_ec) ? EISDIR : EACCES;
    return false;
  }
  if (direct_) {
    sink_ = Sink::create_file(path_);
    sink_.set_crlf(crlf_);
    return sink_.is_open();
  }
  PendingSlot& slot = own_slot();
  slot.state.store(PendingSlot::kCreating);
  std::FILE* f = create_temp(path_, temp_);
#else
  struct stat st {};
  const bool exists = !absent && ::stat(path_.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      errno_ = EISDIR;
      return false;
    }
    // A pipe (or socket) would hold the run until someone reads it, and a
    // disc is no script: refused. Other devices (/dev/null) are written
    // as they are, since they cannot be replaced.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) {
      not_regular_ = true;
      return false;
    }
    if (access(path_.c_str(), W_OK) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
      direct_ = true;
      sink_ = Sink::create_file(path_);
      sink_.set_crlf(crlf_);
      return sink_.is_open();
    }
  }
#if defined(__linux__) && defined(O_TMPFILE)
  if (!exists) {
    // Written through its descriptor alone: no stream of the C library to
    // make and free, under a lock every thread takes.
    if (const int fd = create_unnamed(path_); fd >= 0) {
      unnamed_fd_ = fd;
      sink_ = Sink::adopt_descriptor(fd);
      sink_.set_crlf(crlf_);
      return true;
    }
    errno = 0;  // the named way below tells why, if it fails too
  }
#endif
  const SignalsHeld held;
  PendingSlot& slot = own_slot();
  slot.state.store(PendingSlot::kCreating);
  Sink made = Sink::adopt_descriptor(create_temp(path_, temp_, exists ? &st : nullptr));
#endif
#ifdef _WIN32
  Sink made = Sink::adopt(f);
#endif
  if (!made.is_open()) {
    slot.state.store(PendingSlot::kNone);
    return false;
  }
  slot.path.store(temp_.c_str());
  slot.state.store(PendingSlot::kCreated);
  sink_ = std::move(made);
  sink_.set_crlf(crlf_);
  return true;
}

bool PendingOutput::commit() {
#if defined(__linux__) && defined(O_TMPFILE)
  if (unnamed_fd_ >= 0) {
    // Named once every byte was written, before the close that would free it.
    sink_.flush();
    bool ok = !sink_.failed();
    errno = 0;
    if (ok && !name_unnamed(unnamed_fd_, path_)) {
      ok = false;
      errno_ = errno != 0 ? errno : EIO;
    }
    unnamed_fd_ = -1;
    if (!sink_.close() && ok) {
      // A fault on closing: the new name goes again (there was none before).
      unlink(path_.c_str());
      ok = false;
    }
    if (!ok && errno_ == 0) errno_ = sink_.error_number() != 0 ? sink_.error_number() : EIO;
    return ok;
  }
#endif
  bool ok = sink_.close();
  if (!ok) errno_ = sink_.error_number() != 0 ? sink_.error_number() : EIO;
  if (direct_) return ok;
  if (temp_.empty()) return false;
  if (ok) {
    errno = 0;
    ok = put_in_place(temp_, path_);
    if (!ok) errno_ = errno != 0 ? errno : EIO;
  }
  if (!ok) remove_file(temp_);
  forget_temp();
  return ok;
}

void PendingOutput::discard() {
  unnamed_fd_ = -1;  // closing it frees it
  sink_.close();
  if (temp_.empty()) return;
  remove_file(temp_);
  forget_temp();
}

void PendingOutput::forget_temp() {
  PendingSlot& slot = own_slot();
  slot.state.store(PendingSlot::kNone);
  slot.path.store(nullptr);
  temp_.clear();
}

}  // namespace quorvex
