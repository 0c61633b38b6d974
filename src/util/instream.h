// A buffered input stream over a file opened in binary mode or over bytes in
// memory: its bytes a buffer at a time, a position query and a seek from the start.
//
// The first bytes decide how the input is read. A UTF-8 byte order mark is
// passed over; after a UTF-16 mark (either byte order) the rest is decoded to
// UTF-8 as it is read, with U+FFFD for an unpaired surrogate or an odd final
// byte. A file without a mark whose first bytes are printable ASCII
// characters alternating with NUL bytes is UTF-16 all the same, in the byte
// order they show (encoding_guessed() tells). Anything else is read byte for
// byte. Positions count the bytes the
// reader sees: position 0 is the first byte after a mark, and a decoded
// stream counts decoded bytes. Such a stream seeks to 0 and to any position
// tell() returned.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/host.h"

namespace quorvex {

class InStream {
 public:
  // Opens `path` for binary reading; check is_open().
  static InStream open_file(const std::string& path);
  // Reads from a copy of `bytes`.
  static InStream from_memory(std::string_view bytes);
  // Takes over a stream opened for binary reading, read as open_file's own
  // but through the stream's own buffer, if it has one (a stream over bytes
  // in memory thus reads them a block at a time, as a file is read, without
  // a copy of them all first); null gives a stream that is not open.
  static InStream adopt(std::FILE* stream);
#ifdef QUORVEX_DESCRIPTORS
  // Takes over a descriptor open for reading, read as open_file's own but
  // with no stream of the C library around it: opening and closing those
  // takes a lock that all threads share. A negative one gives a stream
  // that is not open.
  static InStream adopt_descriptor(int fd);
#endif

  InStream(InStream&&) noexcept;
  InStream& operator=(InStream&&) noexcept;
  ~InStream();

  bool is_open() const { return file_ != nullptr || fd_ >= 0 || memory_; }
  // True once a read failed; the stream then reads as ended.
  bool error() const { return error_; }
  // The system's error number for a failed open or read (0 if none known).
  int error_number() const { return errno_; }
  void close();

  int64_t tell() const { return base_ + static_cast<int64_t>(pos_); }
  bool seek(int64_t pos);

  enum class Encoding : uint8_t { kBytes, kUtf8Mark, kUtf16Le, kUtf16Be };
  Encoding encoding() const { return enc_; }
  // UTF-16 recognised from its first bytes, without a byte order mark.
  bool encoding_guessed() const { return guessed_; }

  // The bytes buffered at the reading position, refilling when none are
  // left; empty at the end of input. consume() passes over n of them.
  std::string_view available() {
    if (pos_ == end_) refill();
    return {buf_.data() + pos_, end_ - pos_};
  }
  void consume(size_t n) { pos_ += n; }
  // The bytes of available(), writable: the stream's own copy, which a
  // reader may change until the next read.
  char* writable_data() { return buf_.data() + pos_; }

 private:
  InStream() = default;
  void refill();
  // Up to n bytes from the file: fewer at its end (`ended`) or after a
  // fault (recorded).
  size_t read_file(char* p, size_t n, bool& ended);
  bool seek_file(int64_t offset);
  void fail();  // a read failed: record why
  void sniff_file();
  void refill_decoded();
  bool seek_decoded(int64_t pos);

  std::FILE* file_ = nullptr;
  int fd_ = -1;  // a descriptor of its own instead of file_
  bool memory_ = false;
  bool error_ = false;
  bool at_end_ = false;
  bool guessed_ = false;
  int errno_ = 0;
  // Bytes written before they are read, so left unset: a small file
  // touches only the pages its bytes fill.
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    char* data() const { return bytes.get(); }
    // Room for n bytes; what it held is lost.
    void allocate(size_t n) {
      bytes.reset(new char[n]);
      size = n;
    }
  };
  Buffer buf_;
  size_t pos_ = 0;    // reading position within buf_
  size_t end_ = 0;    // bytes valid in buf_
  int64_t base_ = 0;  // stream position of buf_[0]

  Encoding enc_ = Encoding::kBytes;
  int64_t origin_ = 0;  // file offset of stream position 0

  // UTF-16 files only: raw bytes not yet decoded (at most a split code
  // unit or surrogate pair stays behind between reads), and for each decoded
  // chunk where decoding can start afresh, so a seek back costs one chunk.
  struct Restart {
    int64_t pos;  // stream position
    int64_t raw;  // file offset
  };
  Buffer raw_;
  size_t raw_len_ = 0;
  int64_t raw_off_ = 0;  // file offset of raw_[0]
  std::vector<Restart> restarts_;
};

}  // namespace quorvex
