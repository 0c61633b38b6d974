#include "output/sink.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "util/host.h"

#ifdef QUORVEX_DESCRIPTORS
#include <unistd.h>
#endif

namespace quorvex {

Sink Sink::create_file(const std::string& path) { return adopt(std::fopen(path.c_str(), "wb")); }

void Sink::open_block() {
  cap_ = kBlock + kSlack;
  block_.reset(new char[cap_]);
}

Sink Sink::adopt(std::FILE* stream) {
  Sink s;
  s.file_ = stream;
  if (s.file_) {
    std::setvbuf(s.file_, nullptr, _IONBF, 0);  // we buffer ourselves
    s.owned_ = true;
    s.crlf_ = host::kCrLfText;
    s.open_block();
  }
  return s;
}

#ifdef QUORVEX_DESCRIPTORS
Sink Sink::adopt_descriptor(int fd) {
  Sink s;
  if (fd >= 0) {
    s.fd_ = fd;
    s.owned_ = true;
    s.crlf_ = host::kCrLfText;
    s.open_block();
  }
  return s;
}
#endif

Sink Sink::borrow(std::FILE* stream) {
  Sink s;
  s.file_ = stream;
  host::set_binary(stream);
  s.crlf_ = host::kCrLfText;
  s.open_block();
  return s;
}

Sink Sink::memory(bool crlf) {
  Sink s;
  s.memory_ = true;
  s.crlf_ = crlf;
  s.open_block();  // lines are built in the block as in a file's
  return s;
}

void Sink::reserve(size_t n) {
  if (!memory_) return;
  buf_.reserve(n);
  // The bytes are written into the room from its start: large pages behind
  // it take a page fault for every 2 MiB instead of every 4 KiB.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(buf_.data());
  const uintptr_t end = (start + buf_.capacity()) & ~(kLargePage - 1);
  for (uintptr_t page = (start + kLargePage - 1) & ~(kLargePage - 1); page < end; page += kLargePage)
    host::advise_large_pages(reinterpret_cast<void*>(page), kLargePage);
}

Sink::Sink(Sink&& o) noexcept { *this = std::move(o); }

Sink& Sink::operator=(Sink&& o) noexcept {
  if (this != &o) {
    close();
    file_ = std::exchange(o.file_, nullptr);
    fd_ = std::exchange(o.fd_, -1);
    owned_ = std::exchange(o.owned_, false);
    written_ = std::exchange(o.written_, 0);
    reserved_ = std::exchange(o.reserved_, 0);
    memory_ = std::exchange(o.memory_, false);
    failed_ = o.failed_;
    errno_ = o.errno_;
    crlf_ = o.crlf_;
    block_ = std::move(o.block_);
    len_ = std::exchange(o.len_, 0);
    cap_ = std::exchange(o.cap_, 0);
    buf_ = std::move(o.buf_);
    scratch_ = std::move(o.scratch_);
    scratch_room_ = std::exchange(o.scratch_room_, false);
  }
  return *this;
}

Sink::~Sink() { close(); }

void Sink::reserve_ahead() {
  const bool reserved = fd_ >= 0 ? host::preallocate(fd_, written_, kReserveStep)
                                 : host::preallocate(file_, written_, kReserveStep);
  if (reserved) reserved_ = written_ + kReserveStep;
  else reserved_ = -1;  // not this file (a pipe, a device, no support): stop asking
}

void Sink::put_block(std::string_view s) {
  if (memory_) {
    buf_.append(s);
    return;
  }
  if (s.empty() || (!file_ && fd_ < 0)) return;
  if (owned_ && reserved_ >= 0) {
    const auto n = static_cast<long long>(s.size());
    if (written_ >= kReserveAfter && written_ + n > reserved_) reserve_ahead();
    written_ += n;
  }
  errno = 0;
  if (file_) {
    if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) fail();
    return;
  }
#ifdef QUORVEX_DESCRIPTORS
  while (!s.empty()) {
    const ssize_t n = ::write(fd_, s.data(), s.size());
    if (n > 0) {
      s.remove_prefix(static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      if (n == 0) errno = EIO;
      fail();
      return;
    }
  }
#endif
}

void Sink::write_crlf(std::string_view s) {
  for (size_t from = 0; from < s.size();) {
    const size_t nl = s.find('\n', from);
    if (nl == std::string_view::npos) {
      write_raw(s.substr(from));
      return;
    }
    write_raw(s.substr(from, nl - from));
    write_raw("\r\n");
    from = nl + 1;
  }
}

void Sink::spill(std::string_view s) {
  // Only whole blocks go to the system: page-aligned writes of one size are
  // the cheapest the file system gets.
  const size_t fill = kBlock - len_;
  std::memcpy(block_.get() + len_, s.data(), fill);
  s.remove_prefix(fill);
  put_block({block_.get(), kBlock});
  len_ = 0;
  for (; s.size() >= kBlock; s.remove_prefix(kBlock)) put_block(s.substr(0, kBlock));
  if (!s.empty()) std::memcpy(block_.get(), s.data(), s.size());
  len_ = s.size();
}

// A committed room took the buffer to a block or past it: the block goes
// out, the rest (less than a room) moves to the front.
void Sink::drain() {
  put_block({block_.get(), kBlock});
  len_ -= kBlock;
  std::memmove(block_.get(), block_.get() + kBlock, len_);
}

char* Sink::room_slow(size_t n) {
  scratch_room_ = true;
  if (scratch_.size() < n) scratch_.resize(n);
  return scratch_.data();
}

void Sink::commit_slow(size_t used) {
  scratch_room_ = false;
  write(std::string_view(scratch_.data(), used));
}

void Sink::fail() {
  if (!failed_) errno_ = errno;
  failed_ = true;
}

void Sink::flush() {
  if (memory_) {
    put_block({block_.get(), len_});
    len_ = 0;
    return;
  }
  if (!file_ && fd_ < 0) return;
  put_block({block_.get(), len_});
  len_ = 0;
  errno = 0;
  if (file_ && std::fflush(file_) != 0) fail();
}

bool Sink::close() {
  if (file_) {
    flush();
    if (owned_ && reserved_ != 0) host::release_preallocated(file_);  // a failed reservation may hold some space too
    errno = 0;
    if (owned_ && std::fclose(file_) != 0) fail();
    file_ = nullptr;
    owned_ = false;
  }
#ifdef QUORVEX_DESCRIPTORS
  if (fd_ >= 0) {
    flush();
    if (reserved_ != 0) host::release_preallocated(fd_);
    errno = 0;
    if (::close(fd_) != 0) fail();
    fd_ = -1;
    owned_ = false;
  }
#endif
  return !failed_;
}

}  // namespace quorvex
