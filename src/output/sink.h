// A buffered byte sink: a file, standard output, or a string in memory.
// Writes are gathered and handed to the system (or appended to the string)
// in large blocks. Files and standard output are text streams: on a CR LF
// host each "\n" is written as "\r\n" (see util/host.h).
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "util/host.h"

namespace quorvex {

class Sink {
 public:
  // Creates or truncates `path`; check is_open().
  static Sink create_file(const std::string& path);
  // Writes to an already open stream (standard output); never closes it.
  static Sink borrow(std::FILE* stream);
  // Takes over a file stream opened for binary writing, as create_file's
  // own; null gives a sink that is not open.
  static Sink adopt(std::FILE* stream);
  // `crlf` turns each "\n" into "\r\n" as a CR LF host's file would.
  static Sink memory(bool crlf = false);
#ifdef QUORVEX_DESCRIPTORS
  // Takes over a descriptor open for writing, as create_file's own, with no
  // stream of the C library around it: opening and closing those takes a
  // lock that all threads share. A negative one gives a sink not open.
  static Sink adopt_descriptor(int fd);
#endif

  Sink(Sink&&) noexcept;
  Sink& operator=(Sink&&) noexcept;
  ~Sink();

  bool is_open() const { return file_ != nullptr || fd_ >= 0 || memory_; }
  // CR LF line ends or not, whatever the host's text streams do; before the
  // first write.
  void set_crlf(bool crlf) { crlf_ = crlf; }
  // True once a write, flush or close failed.
  bool failed() const { return failed_; }
  // The system's error number of the first failure (0 if none known).
  int error_number() const { return errno_; }

  void write(std::string_view s) {
    if (crlf_) write_crlf(s);
    else write_raw(s);
  }
  // Room for up to `n` bytes, to be filled in place and handed over with
  // commit(used), used <= n, before anything else is written. Saves
  // building a line elsewhere only to copy it here.
  char* room(size_t n) {
    if (!crlf_ && len_ + n <= cap_) {
      scratch_room_ = false;
      return block_.get() + len_;
    }
    return room_slow(n);
  }
  void commit(size_t used) {
    if (scratch_room_) {
      commit_slow(used);
      return;
    }
    len_ += used;
    if (len_ >= kBlock) drain();
  }
  void flush();
  // Flushes and closes an owned file; returns false when anything failed.
  bool close();

  // Takes the bytes written to a memory sink (the block's bytes added
  // first), which is then empty: a large output changes hands without a
  // copy.
  std::string take_contents() {
    flush();
    return std::exchange(buf_, {});
  }
  // Makes room for `n` bytes in a memory sink ahead of the writes, so that
  // an output of about that size is never copied to grow (with large pages
  // behind it where the host has them).
  void reserve(size_t n);

 private:
  static constexpr size_t kBlock = 1 << 16;
  // A room beyond the block takes the buffer past kBlock until commit();
  // this much more is kept so that a line's room never needs to grow it.
  static constexpr size_t kSlack = 1 << 14;
  Sink() = default;
  void write_raw(std::string_view s) {
    if (!block_) return;  // a file sink that is not open: its bytes go nowhere
    if (len_ + s.size() > kBlock) {
      spill(s);
    } else if (!s.empty()) {
      std::memcpy(block_.get() + len_, s.data(), s.size());
      len_ += s.size();
    }
  }
  void write_crlf(std::string_view s);
  void fail();
  void spill(std::string_view s);
  void drain();
  char* room_slow(size_t n);
  void commit_slow(size_t used);
  void put_block(std::string_view s);
  void open_block();

  // Large outputs reserve their disk space ahead of the writes, a step at a
  // time so that little more than a step is ever held beyond the bytes.
  static constexpr long long kReserveAfter = 1 << 20;
  static constexpr long long kReserveStep = 8 << 20;
  void reserve_ahead();

  std::FILE* file_ = nullptr;
  int fd_ = -1;  // a descriptor of its own instead of file_ (always owned)
  bool owned_ = false;
  long long written_ = 0;   // bytes handed to an owned file
  long long reserved_ = 0;  // how far its space is reserved; -1: never again

  bool memory_ = false;
  bool failed_ = false;
  int errno_ = 0;
  bool crlf_ = false;
  std::unique_ptr<char[]> block_;  // a file's bytes not yet handed to the system
  size_t len_ = 0;
  size_t cap_ = 0;
  std::string buf_;      // a memory sink's bytes
  std::string scratch_;        // a room outside the block: memory and CR LF sinks, outsized lines
  bool scratch_room_ = false;  // the last room given is scratch_
};

}  // namespace quorvex
