// The text with "\r" before each "\n", as a CR LF host's text stream writes
// it: spelled out on its own, for the tests and fuzz targets that hold the
// sinks and the library to it.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

inline std::string crlf(std::string_view text) {
  std::string r;
  for (char c : text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

}  // namespace test_support
