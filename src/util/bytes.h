// Copying the short pieces lines are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvex {

// Copies n bytes from src to dst (which do not overlap) and returns dst + n:
// what memcpy does. Pieces of a line are mostly a few bytes long, where a
// library call costs more than the copy, so up to 16 bytes move as two
// fixed-size copies that may overlap each other (never reading or writing
// outside the n bytes).
inline char* copy_bytes(char* dst, const char* src, size_t n) {
  if (n > 16) {
    std::memcpy(dst, src, n);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + n - 4, &tail, 4);
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
  return dst + n;
}

}  // namespace quorvex
