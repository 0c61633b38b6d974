// Eight bytes of text read and tested at once: the helpers behind the fast
// paths of text.h and timevalue.h (each held to a byte-at-a-time
// definition by its tests). A word holds eight bytes of text, the first byte
// lowest whatever the machine's order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace quorvex::detail {

inline uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// The high bit of every byte below k (k at most 128); exact, no carries
// cross bytes.
constexpr uint64_t bytes_below(uint64_t w, unsigned k) {
  return ~(((w & ~kHighs) + (128 - k) * kOnes) | w) & kHighs;
}
// The high bit of every byte that is not an ASCII digit.
constexpr uint64_t nondigits(uint64_t w) { return ~bytes_below(w ^ (0x30 * kOnes), 10) & kHighs; }
// The value of eight digit values (0-9, one per byte, the first byte the
// most significant): pairs, then fours, then all eight, each step one
// multiplication that adds ten (a hundred, ten thousand) times the first of
// two neighbours to the second.
constexpr uint32_t digits8(uint64_t d) {
  d = (d * (1 + (10 << 8))) >> 8 & 0x00FF00FF00FF00FFu;
  d = (d * (1 + (100 << 16))) >> 16 & 0x0000FFFF0000FFFFu;
  return static_cast<uint32_t>((d * (1 + (10000ull << 32))) >> 32);
}

// The same for four digit values in the low four bytes.
constexpr uint32_t digits4(uint32_t d) {
  d = (d * (1 + (10 << 8))) >> 8 & 0x00FF00FFu;
  return (d * (1 + (100 << 16))) >> 16;
}

// "00" to "99", two bytes a pair.
inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Byte values up to 99 formed from the digit in each byte and the one after
// it (in the low bytes of pairs starting at an even or odd index alike):
// byte i of the result is ten times digit i plus digit i + 1.
constexpr uint64_t digit_pairs(uint64_t w) {
  const uint64_t d = w & (0x0F * kOnes);
  return d * 10 + (d >> 8);
}

}  // namespace quorvex::detail
