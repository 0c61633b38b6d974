// The plain definitions that the product's fast routines are held to, one
// byte at a time, for the tests and the fuzz targets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "output/clock.h"
#include "util/lines.h"
#include "util/text.h"

namespace test_support {

// strpos: every place tried, byte by byte.
inline int32_t strpos_plain(std::string_view pattern, std::string_view text, bool caseblind) {
  using quorvex::to_upper;
  if (pattern.empty()) return 0;
  for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
    size_t k = 0;
    while (k < pattern.size() && (caseblind ? to_upper(text[start + k]) == to_upper(pattern[k])
                                            : text[start + k] == pattern[k]))
      ++k;
    if (k == pattern.size())
      return start > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(start);
  }
  return -1;
}

// split_fields, a separator at a time.
inline size_t split_fields_plain(std::string_view line, char separator, size_t count, std::string_view* fields) {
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

// stripspc_fields, every field rewritten.
inline void stripspc_fields_plain(quorvex::WritableText line, std::string_view* fields, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const quorvex::WritableText field = line.part(fields[k]);
    char* const end =
        std::remove_if(field.data(), field.data() + field.size(), [](char c) { return quorvex::is_space(c); });
    fields[k] = std::string_view(field.data(), static_cast<size_t>(end - field.data()));
  }
}

// A clock's text on its own.
inline std::string clock_text(const quorvex::Clock& clock) {
  char buf[quorvex::Clock::kMaxText];
  return std::string(buf, static_cast<size_t>(clock.print(buf) - buf));
}

}  // namespace test_support
