// The C library's byte routines for the WebAssembly module alone. The C
// library that emscripten links has them as portable C: memchr and memcmp a
// byte (or a word) at a time, memcpy and memset without the bulk memory
// instructions. The conversion leans on them for every line (finding a
// field, comparing a name, appending a piece), so the module gets these:
// 16 bytes at a time with wasm SIMD, and whole blocks with memory.copy and
// memory.fill. Their definitions win over the C library's at link time.
//
// Every load stays inside the bytes the caller named: a stretch shorter than
// a vector goes a byte or a word at a time, and the last part of a longer one
// is the vector that ends at its end, overlapping what was already seen.
#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace {

// Below this, moving a few words inline costs less than memory.copy's call
// into the engine.
constexpr size_t kInlineCopy = 32;

inline uint64_t load64(const unsigned char* p) {
  uint64_t v;
  __builtin_memcpy(&v, p, 8);
  return v;
}
inline void store64(unsigned char* p, uint64_t v) { __builtin_memcpy(p, &v, 8); }
inline uint32_t load32(const unsigned char* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}
inline void store32(unsigned char* p, uint32_t v) { __builtin_memcpy(p, &v, 4); }

// Up to kInlineCopy bytes, every load before any store: right for
// overlapping stretches too.
inline void copy_short(unsigned char* d, const unsigned char* s, size_t n) {
  if (n >= 16) {
    const v128_t head = wasm_v128_load(s);
    const v128_t tail = wasm_v128_load(s + n - 16);
    wasm_v128_store(d, head);
    wasm_v128_store(d + n - 16, tail);
  } else if (n >= 8) {
    const uint64_t head = load64(s);
    const uint64_t tail = load64(s + n - 8);
    store64(d, head);
    store64(d + n - 8, tail);
  } else if (n >= 4) {
    const uint32_t head = load32(s);
    const uint32_t tail = load32(s + n - 4);
    store32(d, head);
    store32(d + n - 4, tail);
  } else if (n != 0) {
    const unsigned char first = s[0];
    const unsigned char middle = s[n / 2];
    const unsigned char last = s[n - 1];
    d[0] = first;
    d[n / 2] = middle;
    d[n - 1] = last;
  }
}

inline int first_set(uint32_t mask) { return __builtin_ctz(mask); }

}  // namespace

extern "C" {

void* memcpy(void* __restrict dst, const void* __restrict src, size_t n) {
  if (n <= kInlineCopy)
    copy_short(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), n);
  else
    __builtin_memmove(dst, src, n);  // memory.copy
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  if (n <= kInlineCopy)
    copy_short(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), n);
  else
    __builtin_memmove(dst, src, n);  // memory.copy, which allows overlap
  return dst;
}

void* memset(void* dst, int c, size_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  if (n <= kInlineCopy) {
    const auto b = static_cast<unsigned char>(c);
    if (n >= 16) {
      const v128_t v = wasm_i8x16_splat(static_cast<int8_t>(b));
      wasm_v128_store(d, v);
      wasm_v128_store(d + n - 16, v);
    } else {
      for (size_t i = 0; i < n; ++i) d[i] = b;
    }
  } else {
    __builtin_memset(dst, c, n);  // memory.fill
  }
  return dst;
}

void* memchr(const void* src, int c, size_t n) {
  const auto* p = static_cast<const unsigned char*>(src);
  const auto b = static_cast<unsigned char>(c);
  if (n < 16) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] == b) return const_cast<unsigned char*>(p + i);
    return nullptr;
  }
  const v128_t needle = wasm_i8x16_splat(static_cast<int8_t>(b));
  const unsigned char* const end = p + n;
  for (; end - p >= 16; p += 16)
    if (const uint32_t m = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), needle)))
      return const_cast<unsigned char*>(p + first_set(m));
  if (p == end) return nullptr;
  // The vector that ends at the end; its first 16 - left bytes were seen.
  const auto left = static_cast<unsigned>(end - p);
  const unsigned char* const last = end - 16;
  const uint32_t m = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(last), needle)) >> (16 - left);
  return m ? const_cast<unsigned char*>(p + first_set(m)) : nullptr;
}

int memcmp(const void* left, const void* right, size_t n) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  if (n < 16) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return a[i] - b[i];
    return 0;
  }
  size_t i = 0;
  for (; n - i >= 16; i += 16) {
    const uint32_t same = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(a + i), wasm_v128_load(b + i)));
    if (same != 0xffff) {
      const size_t at = i + first_set(~same);
      return a[at] - b[at];
    }
  }
  if (i == n) return 0;
  const size_t from = n - 16;
  const uint32_t same = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(a + from), wasm_v128_load(b + from)));
  if (same == 0xffff) return 0;
  const size_t at = from + first_set(~same);
  return a[at] - b[at];
}

}  // extern "C"
