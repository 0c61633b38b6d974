#include "util/fields.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "util/bytemask.h"
#include "util/text.h"

namespace quorvex {

namespace {

constexpr auto space = [](char c) { return is_space(c); };

// Bit k set where byte k of the first min(n, 64) bytes at p is c.
uint64_t map_of(const char* p, size_t n, char c) {
  const size_t len = std::min<size_t>(n, 64);
  uint64_t map = 0;
  size_t k = 0;
  for (; len - k >= kMaskBytes; k += kMaskBytes) map |= uint64_t{equal_mask(p + k, c)} << k;
  for (; k < len; ++k) map |= uint64_t{p[k] == c} << k;
  return map;
}

// The index of the first white-space byte among the `size` at p, or size;
// `room` bytes (at least `size`) may be read from p. Sixteen bytes at a
// time where the room holds them: a byte up to ' ' is a candidate, checked
// on its own, as control bytes are no white space.
size_t first_space(const char* p, size_t size, size_t room) {
  size_t i = 0;
  for (; i < size && room - i >= kMaskBytes; i += kMaskBytes) {
    uint32_t low = at_most_mask(p + i, ' ');
    if (size - i < kMaskBytes) low &= (uint32_t{1} << (size - i)) - 1;  // bytes past the field
    for (; low != 0; low &= low - 1) {
      const size_t k = i + static_cast<size_t>(std::countr_zero(low));
      if (is_space(p[k])) return k;
    }
  }
  for (; i < size; ++i)
    if (is_space(p[i])) return i;
  return size;
}

}  // namespace

// The separators are mapped 64 bytes at a time, and the fields read off the
// map: a line's first fields mostly end within the first map.
size_t split_fields(std::string_view line, char separator, size_t count, std::string_view* fields) {
  if (count == 0) return 0;
  const char* const p = line.data();
  const size_t n = line.size();
  size_t found = 0;
  size_t begin = 0;  // where the next field begins
  size_t next = 0;   // the first byte not mapped yet
  size_t base = 0;   // the byte that bit 0 of `hits` stands for
  uint64_t hits = 0;
  while (found + 1 < count) {
    if (hits == 0) {
      if (next == n) break;
      base = next;
      hits = map_of(p + next, n - next, separator);
      next += std::min<size_t>(n - next, 64);
      continue;
    }
    const size_t at = base + static_cast<size_t>(std::countr_zero(hits));
    hits &= hits - 1;
    fields[found++] = std::string_view(p + begin, at - begin);
    begin = at + 1;
  }
  fields[found++] = std::string_view(p + begin, n - begin);
  return found;
}

size_t split_fields_plain(std::string_view line, char separator, size_t count, std::string_view* fields) {
  if (count == 0) return 0;
  size_t found = 0;
  size_t begin = 0;
  for (size_t i = 0; i < line.size() && found + 1 < count; ++i) {
    if (line[i] != separator) continue;
    fields[found++] = line.substr(begin, i - begin);
    begin = i + 1;
  }
  fields[found++] = line.substr(begin);
  return found;
}

// Fields mostly hold no white space: each is looked through sixteen bytes
// at a time, and only one that holds some is rewritten.
void stripspc_fields(LineRef line, std::string_view* fields, size_t n) {
  const char* const line_end = line.data() + line.size();
  for (size_t k = 0; k < n; ++k) {
    const LineRef field = line.part(fields[k]);
    const size_t at = first_space(field.data(), field.size(), static_cast<size_t>(line_end - field.data()));
    if (at == field.size()) continue;
    char* const end = std::remove_if(field.data() + at, field.data() + field.size(), space);
    fields[k] = std::string_view(field.data(), static_cast<size_t>(end - field.data()));
  }
}

void stripspc_fields_plain(LineRef line, std::string_view* fields, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const LineRef field = line.part(fields[k]);
    char* const end = std::remove_if(field.data(), field.data() + field.size(), space);
    fields[k] = std::string_view(field.data(), static_cast<size_t>(end - field.data()));
  }
}

}  // namespace quorvex
