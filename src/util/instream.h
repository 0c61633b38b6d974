// A buffered input stream over a file opened in binary mode or over bytes in
// memory: one byte of push-back, a position query and a seek from the start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class InStream {
 public:
  // Opens `path` for binary reading; check is_open().
  static InStream open_file(const std::string& path);
  // Reads from a copy of `bytes`.
  static InStream from_memory(std::string_view bytes);

  InStream(InStream&&) noexcept;
  InStream& operator=(InStream&&) noexcept;
  ~InStream();

  bool is_open() const { return file_ != nullptr || memory_; }
  // True once a read failed; the stream then reads as ended.
  bool error() const { return error_; }
  void close();

  int getc();  // the next byte (0..255), or -1 at the end
  int peekc();
  void ungetc(int c);

  int64_t tell() const { return base_ + static_cast<int64_t>(pos_); }
  bool seek(int64_t pos);

  // The bytes buffered at the reading position, refilling when none are
  // left; empty at the end of input. consume() passes over n of them.
  std::string_view available() {
    if (pos_ == end_) refill();
    return {buf_.data() + pos_, end_ - pos_};
  }
  void consume(size_t n) { pos_ += n; }

 private:
  InStream() = default;
  void refill();

  std::FILE* file_ = nullptr;
  bool memory_ = false;
  bool error_ = false;
  bool at_end_ = false;
  std::vector<char> buf_;
  size_t pos_ = 0;    // reading position within buf_
  size_t end_ = 0;    // bytes valid in buf_
  int64_t base_ = 0;  // stream position of buf_[0]
};

}  // namespace quorvex
