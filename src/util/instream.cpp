#include "util/instream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef QUORVEX_DESCRIPTORS
#include <unistd.h>
#endif

namespace quorvex {

namespace {
// Small enough that the bytes a read brings in are still in the nearest
// caches when the line scan reaches them, large enough that reads are few.
constexpr size_t kChunk = 1 << 16;

int seek_to(std::FILE* f, int64_t pos) {
#ifdef _WIN32
  return _fseeki64(f, pos, SEEK_SET);
#else
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET);
#endif
}

// The most UTF-8 bytes that n bytes of UTF-16 decode to (3 per unit, plus
// U+FFFD for an odd final byte).
constexpr size_t decoded_capacity(size_t n) { return n / 2 * 3 + 3; }

char* put_utf8(char* out, uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Decodes UTF-16 from `in` (n bytes) into `out`, which holds at least
// decoded_capacity(n) bytes. Unless `final`, a code unit or surrogate pair
// cut by the end of `in` is left undecoded. Returns the bytes of `in` used
// and sets `out_len`.
size_t decode_utf16(const unsigned char* in, size_t n, bool big_endian, bool final, char* out,
                    size_t& out_len) {
  constexpr uint32_t kReplacement = 0xFFFD;
  const int hi = big_endian ? 0 : 1;
  const int lo = 1 - hi;
  char* o = out;
  size_t i = 0;
  while (i + 2 <= n) {
    const uint32_t u = static_cast<uint32_t>(in[i + hi]) << 8 | in[i + lo];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      i += 2;
    } else if (u < 0xD800 || u >= 0xE000) {
      o = put_utf8(o, u);
      i += 2;
    } else if (u >= 0xDC00) {  // a low surrogate without its high one
      o = put_utf8(o, kReplacement);
      i += 2;
    } else if (i + 4 <= n) {
      const uint32_t v = static_cast<uint32_t>(in[i + 2 + hi]) << 8 | in[i + 2 + lo];
      if (v >= 0xDC00 && v < 0xE000) {
        o = put_utf8(o, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 4;
      } else {
        o = put_utf8(o, kReplacement);
        i += 2;
      }
    } else if (final) {
      o = put_utf8(o, kReplacement);
      i += 2;
    } else {
      break;
    }
  }
  if (final && i < n) {  // an odd final byte
    o = put_utf8(o, kReplacement);
    i = n;
  }
  out_len = static_cast<size_t>(o - out);
  return i;
}

// A text character of a script: printable ASCII, a tab or a line end.
constexpr bool is_text_ascii(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r'; }

// The byte order of UTF-16 without a mark, told by its first code units
// (up to four, at least two): each a text character beside a NUL.
bool looks_utf16(const char* p, size_t n, bool big_endian) {
  const size_t units = std::min<size_t>(n / 2, 4);
  if (units < 2) return false;
  const int low = big_endian ? 1 : 0;
  for (size_t i = 0; i < units; ++i) {
    const auto c = static_cast<unsigned char>(p[2 * i + low]);
    if (!is_text_ascii(c) || p[2 * i + 1 - low] != '\0') return false;
  }
  return true;
}

// The bytes sniff() needs to see.
constexpr size_t kSniffBytes = 8;

InStream::Encoding sniff(const char* p, size_t n, bool& guessed) {
  const auto b = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
  guessed = false;
  if (n >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return InStream::Encoding::kUtf8Mark;
  if (n >= 2 && b(0) == 0xFF && b(1) == 0xFE) return InStream::Encoding::kUtf16Le;
  if (n >= 2 && b(0) == 0xFE && b(1) == 0xFF) return InStream::Encoding::kUtf16Be;
  guessed = true;
  if (looks_utf16(p, n, false)) return InStream::Encoding::kUtf16Le;
  if (looks_utf16(p, n, true)) return InStream::Encoding::kUtf16Be;
  guessed = false;
  return InStream::Encoding::kBytes;
}

constexpr int64_t mark_size(InStream::Encoding e, bool guessed) {
  if (guessed) return 0;
  return e == InStream::Encoding::kUtf8Mark ? 3 : e == InStream::Encoding::kBytes ? 0 : 2;
}
}  // namespace

InStream InStream::open_file(const std::string& path) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    InStream s;
    s.errno_ = errno;
    return s;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // we buffer ourselves
  return adopt(f);
}

InStream InStream::adopt(std::FILE* stream) {
  InStream s;
  s.file_ = stream;
  if (s.file_) {
    s.buf_.allocate(kChunk);
    s.sniff_file();
  }
  return s;
}

#ifdef QUORVEX_DESCRIPTORS
InStream InStream::adopt_descriptor(int fd) {
  InStream s;
  if (fd >= 0) {
    s.fd_ = fd;
    s.buf_.allocate(kChunk);
    s.sniff_file();
  }
  return s;
}
#endif

size_t InStream::read_file(char* p, size_t n, bool& ended) {
  errno = 0;
  if (file_) {
    const size_t got = std::fread(p, 1, n, file_);
    if (std::ferror(file_)) fail();
    ended = std::feof(file_) != 0;
    return got;
  }
  size_t got = 0;
  ended = false;
#ifdef QUORVEX_DESCRIPTORS
  while (got < n) {
    const ssize_t r = ::read(fd_, p + got, n - got);
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r == 0) {
      ended = true;
      break;
    } else if (errno != EINTR) {
      fail();
      break;
    }
  }
#endif
  return got;
}

bool InStream::seek_file(int64_t offset) {
  if (file_) return seek_to(file_, offset) == 0;
#ifdef QUORVEX_DESCRIPTORS
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
#else
  return false;
#endif
}

InStream InStream::from_memory(std::string_view bytes) {
  InStream s;
  s.memory_ = true;
  s.enc_ = sniff(bytes.data(), bytes.size(), s.guessed_);
  s.origin_ = mark_size(s.enc_, s.guessed_);
  bytes.remove_prefix(static_cast<size_t>(s.origin_));
  if (s.enc_ == Encoding::kUtf16Le || s.enc_ == Encoding::kUtf16Be) {
    s.buf_.allocate(decoded_capacity(bytes.size()));
    decode_utf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                 s.enc_ == Encoding::kUtf16Be, true, s.buf_.data(), s.end_);
  } else {
    s.buf_.allocate(bytes.size());
    if (!bytes.empty()) std::memcpy(s.buf_.data(), bytes.data(), bytes.size());
    s.end_ = bytes.size();
  }
  return s;
}

// Reads the first chunk and looks for a byte order mark in it.
void InStream::sniff_file() {
  while (end_ < kSniffBytes && !error_) {
    bool ended = false;
    const size_t got = read_file(buf_.data() + end_, buf_.size - end_, ended);
    end_ += got;
    if (got == 0) break;
  }
  if (!error_ && end_ == 0) at_end_ = true;
  enc_ = sniff(buf_.data(), end_, guessed_);
  origin_ = mark_size(enc_, guessed_);
  if (enc_ == Encoding::kUtf8Mark) {
    pos_ = 3;
    base_ = -3;
  } else if (enc_ != Encoding::kBytes) {
    const auto mark = static_cast<size_t>(origin_);
    raw_.allocate(kChunk);
    raw_len_ = end_ - mark;
    std::memcpy(raw_.data(), buf_.data() + mark, raw_len_);
    raw_off_ = origin_;
    restarts_.push_back({0, origin_});
    buf_.allocate(decoded_capacity(kChunk));
    pos_ = end_ = 0;
    at_end_ = false;
  }
}

InStream::InStream(InStream&& o) noexcept { *this = std::move(o); }

InStream& InStream::operator=(InStream&& o) noexcept {
  if (this != &o) {
    close();
    file_ = std::exchange(o.file_, nullptr);
    fd_ = std::exchange(o.fd_, -1);
    memory_ = std::exchange(o.memory_, false);
    error_ = o.error_;
    at_end_ = o.at_end_;
    guessed_ = o.guessed_;
    errno_ = o.errno_;
    buf_ = std::move(o.buf_);
    pos_ = o.pos_;
    end_ = o.end_;
    base_ = o.base_;
    enc_ = o.enc_;
    origin_ = o.origin_;
    raw_ = std::move(o.raw_);
    raw_len_ = o.raw_len_;
    raw_off_ = o.raw_off_;
    restarts_ = std::move(o.restarts_);
  }
  return *this;
}

InStream::~InStream() { close(); }

void InStream::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
#ifdef QUORVEX_DESCRIPTORS
  if (fd_ >= 0) ::close(fd_);
#endif
  fd_ = -1;
  memory_ = false;
  pos_ = end_ = 0;
}

void InStream::refill() {
  if ((!file_ && fd_ < 0) || error_ || at_end_) return;
  if (enc_ == Encoding::kUtf16Le || enc_ == Encoding::kUtf16Be) return refill_decoded();
  base_ += static_cast<int64_t>(end_);
  pos_ = end_ = 0;
  bool ended = false;
  end_ = read_file(buf_.data(), buf_.size, ended);
  if (end_ == 0 && !error_) at_end_ = true;
}

void InStream::refill_decoded() {
  base_ += static_cast<int64_t>(end_);
  pos_ = end_ = 0;
  if (restarts_.empty() || base_ > restarts_.back().pos) restarts_.push_back({base_, raw_off_});
  while (end_ == 0 && !error_) {
    bool ended = false;
    const size_t got = read_file(raw_.data() + raw_len_, raw_.size - raw_len_, ended);
    raw_len_ += got;
    const bool final = got == 0 || ended;
    if (raw_len_ == 0 && final) {
      at_end_ = true;
      return;
    }
    const size_t used = decode_utf16(reinterpret_cast<const unsigned char*>(raw_.data()), raw_len_,
                                     enc_ == Encoding::kUtf16Be, final, buf_.data(), end_);
    std::memmove(raw_.data(), raw_.data() + used, raw_len_ - used);
    raw_len_ -= used;
    raw_off_ += static_cast<int64_t>(used);
  }
}

// Restarts decoding at the last restart point at or before `pos` (or goes on
// from where decoding stands, when that is nearer) and decodes up to `pos`.
bool InStream::seek_decoded(int64_t pos) {
  auto it = std::upper_bound(restarts_.begin(), restarts_.end(), pos,
                             [](int64_t p, const Restart& r) { return p < r.pos; });
  if (it == restarts_.begin()) return false;
  --it;
  if (it->pos > base_ + static_cast<int64_t>(end_) || pos < base_) {
    if (!seek_file(it->raw)) return false;
    raw_off_ = it->raw;
    raw_len_ = 0;
    base_ = it->pos;
    pos_ = end_ = 0;
    at_end_ = false;
  }
  while (base_ + static_cast<int64_t>(end_) < pos) {
    const int64_t decoded = base_ + static_cast<int64_t>(end_);
    refill();
    if (base_ + static_cast<int64_t>(end_) <= decoded) return false;  // ended before pos
  }
  pos_ = static_cast<size_t>(pos - base_);
  return true;
}

void InStream::fail() {
  error_ = true;
  if (errno_ == 0) errno_ = errno;
}

bool InStream::seek(int64_t pos) {
  if (pos < 0) return false;
  if (pos >= base_ && pos <= base_ + static_cast<int64_t>(end_)) {
    pos_ = static_cast<size_t>(pos - base_);
    return true;
  }
  if (memory_ || (!file_ && fd_ < 0)) return false;
  if (enc_ == Encoding::kUtf16Le || enc_ == Encoding::kUtf16Be) return seek_decoded(pos);
  if (!seek_file(pos + origin_)) return false;
  base_ = pos;
  pos_ = end_ = 0;
  at_end_ = false;
  return true;
}

}  // namespace quorvex
