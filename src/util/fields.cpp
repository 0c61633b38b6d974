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

// Bit k set where byte k of the first min(n, 64) bytes at p is white space;
// `room` bytes (at least min(n, 64)) may be read from p.
uint64_t space_map(const char* p, size_t n, size_t room) {
  const size_t len = std::min<size_t>(n, 64);
  uint64_t low = 0;  // bytes up to ' ': candidates, as control bytes are no white space
  size_t k = 0;
  for (; k < len && room - k >= kMaskBytes; k += kMaskBytes) low |= uint64_t{at_most_mask(p + k, ' ')} << k;
  for (size_t i = k; i < len; ++i) low |= uint64_t{static_cast<unsigned char>(p[i]) <= ' '} << i;
  if (len < 64) low &= (uint64_t{1} << len) - 1;
  uint64_t map = 0;
  for (; low != 0; low &= low - 1) {
    const int at = std::countr_zero(low);
    if (is_space(p[at])) map |= uint64_t{1} << at;
  }
  return map;
}

void strip_field(WritableText line, std::string_view& field) {
  const WritableText f = line.part(field);
  char* const end = std::remove_if(f.data(), f.data() + f.size(), space);
  field = std::string_view(f.data(), static_cast<size_t>(end - f.data()));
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

// Fields mostly hold little white space: when they lie in order within 64
// bytes (the fields of a usual line), the white space of all of them is
// mapped at once, and only a field that holds some is rewritten.
void stripspc_fields(WritableText line, std::string_view* fields, size_t n) {
  if (n == 0) return;
  const char* const base = fields[0].data();
  const char* const line_end = line.data() + line.size();
  bool in_order = true;
  for (size_t k = 0; k < n && in_order; ++k)
    in_order = fields[k].data() >= base && fields[k].data() + fields[k].size() <= base + 64 &&
               (k == 0 || fields[k].data() >= fields[k - 1].data() + fields[k - 1].size());
  if (!in_order) {
    for (size_t k = 0; k < n; ++k) strip_field(line, fields[k]);
    return;
  }
  const auto span = static_cast<size_t>(fields[n - 1].data() + fields[n - 1].size() - base);
  const uint64_t map = space_map(base, span, static_cast<size_t>(line_end - base));
  if (map == 0) return;
  for (size_t k = 0; k < n; ++k) {
    const size_t size = fields[k].size();
    if (size == 0) continue;  // an empty field may begin just past the map
    const auto from = static_cast<size_t>(fields[k].data() - base);
    const uint64_t bits = size >= 64 ? ~uint64_t{0} : ((uint64_t{1} << size) - 1);
    if ((map >> from & bits) != 0) strip_field(line, fields[k]);
  }
}

}  // namespace quorvex
