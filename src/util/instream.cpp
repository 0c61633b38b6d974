#include "util/instream.h"

#include <utility>

namespace quorvex {

namespace {
constexpr size_t kChunk = 1 << 18;

int seek_to(std::FILE* f, int64_t pos) {
#ifdef _WIN32
  return _fseeki64(f, pos, SEEK_SET);
#else
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET);
#endif
}
}  // namespace

InStream InStream::open_file(const std::string& path) {
  InStream s;
  s.file_ = std::fopen(path.c_str(), "rb");
  if (s.file_) {
    std::setvbuf(s.file_, nullptr, _IONBF, 0);  // we buffer ourselves
    s.buf_.resize(kChunk);
  }
  return s;
}

InStream InStream::from_memory(std::string_view bytes) {
  InStream s;
  s.memory_ = true;
  s.buf_.assign(bytes.begin(), bytes.end());
  s.end_ = s.buf_.size();
  return s;
}

InStream::InStream(InStream&& o) noexcept { *this = std::move(o); }

InStream& InStream::operator=(InStream&& o) noexcept {
  if (this != &o) {
    close();
    file_ = std::exchange(o.file_, nullptr);
    memory_ = std::exchange(o.memory_, false);
    error_ = o.error_;
    at_end_ = o.at_end_;
    buf_ = std::move(o.buf_);
    pos_ = o.pos_;
    end_ = o.end_;
    base_ = o.base_;
  }
  return *this;
}

InStream::~InStream() { close(); }

void InStream::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memory_ = false;
  pos_ = end_ = 0;
}

void InStream::refill() {
  if (!file_ || error_ || at_end_) return;
  base_ += static_cast<int64_t>(end_);
  pos_ = end_ = 0;
  if (buf_.size() < kChunk) buf_.resize(kChunk);
  end_ = std::fread(buf_.data(), 1, buf_.size(), file_);
  if (end_ < buf_.size()) {
    if (std::ferror(file_)) error_ = true;
    else if (end_ == 0) at_end_ = true;
  }
}

int InStream::getc() {
  if (pos_ == end_) refill();
  if (pos_ == end_) return -1;
  return static_cast<unsigned char>(buf_[pos_++]);
}

int InStream::peekc() {
  if (pos_ == end_) refill();
  if (pos_ == end_) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

void InStream::ungetc(int c) {
  if (c < 0) return;
  if (pos_ > 0) {
    buf_[--pos_] = static_cast<char>(c);
  } else {
    buf_.insert(buf_.begin(), static_cast<char>(c));
    ++end_;
    --base_;
  }
}

bool InStream::seek(int64_t pos) {
  if (pos < 0) return false;
  if (pos >= base_ && pos <= base_ + static_cast<int64_t>(end_)) {
    pos_ = static_cast<size_t>(pos - base_);
    return true;
  }
  if (memory_ || !file_) return false;
  if (seek_to(file_, pos) != 0) return false;
  base_ = pos;
  pos_ = end_ = 0;
  at_end_ = false;
  return true;
}

}  // namespace quorvex
