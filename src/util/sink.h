// A buffered byte sink: a file, standard output, or a string in memory.
// Writes are gathered and handed to the system in large blocks. Files and
// standard output are text streams: on a CR LF host each "\n" is written as
// "\r\n" (see util/host.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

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

  Sink(Sink&&) noexcept;
  Sink& operator=(Sink&&) noexcept;
  ~Sink();

  bool is_open() const { return file_ != nullptr || memory_; }
  // True once a write, flush or close failed.
  bool failed() const { return failed_; }

  void write(std::string_view s) {
    if (crlf_) write_crlf(s);
    else write_raw(s);
  }
  void flush();
  // Flushes and closes an owned file; returns false when anything failed.
  bool close();

  // The bytes written to a memory sink.
  const std::string& contents() const { return buf_; }
  void clear_contents() { buf_.clear(); }

 private:
  static constexpr size_t kBlock = 1 << 16;
  Sink() = default;
  void write_raw(std::string_view s) {
    if (memory_) {
      buf_.append(s);
      return;
    }
    if (buf_.size() + s.size() > kBlock) spill(s);
    else buf_.append(s);
  }
  void write_crlf(std::string_view s);
  void spill(std::string_view s);
  void put_block(std::string_view s);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  bool memory_ = false;
  bool failed_ = false;
  bool crlf_ = false;
  std::string buf_;
};

}  // namespace quorvex
