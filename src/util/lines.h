// Line input shared by every reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

class InStream;

// The line limit every reader passes to qfgets.
inline constexpr int32_t kLineLimit = 16384;

// Reads one line of at most `limit` bytes (the line end counts, stored as a
// single "\n" whatever it was: CR, LF or CR LF). A longer line is handed over
// in pieces of `limit` bytes without a line feed. Returns false, leaving
// `buf` as it was, when the stream was at its end (or failed) before the
// first byte. A limit below 1 is taken as 1 so that every call makes progress.
bool qfgets(std::string& buf, int32_t limit, InStream& in);

// A line handed over in place: writable bytes that stay valid until the next
// read from the stream they came from.
class LineRef {
 public:
  LineRef() = default;
  LineRef(char* data, size_t size) : data_(data), size_(size) {}
  char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char& operator[](size_t i) const { return data_[i]; }
  operator std::string_view() const { return {data_, size_}; }
  std::string_view view() const { return {data_, size_}; }
  // The part of this line that `part`, a view into it, covers.
  LineRef part(std::string_view part) const { return {data_ + (part.data() - data_), part.size()}; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

// The same lines as qfgets, without copying them where it can: `line` refers
// to the line inside the stream's own buffer when it lies whole there (nearly
// always), else to a copy made in `spare`. Returns false, leaving `line` as it
// was, at the end of the stream. The line's "\n" is written over its line end
// in the buffer, and whatever the reader changes stays there too, so a stream
// read this way is not read again by seeking back over those lines.
bool qfgets(LineRef& line, std::string& spare, int32_t limit, InStream& in);

}  // namespace quorvex
