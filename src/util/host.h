// What differs between the hosts Quorvex is built for. Everything else is
// the same source on every host.
#pragma once

#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quorvex::host {

#ifdef _WIN32
// Output files and the console are text streams: every "\n" written ends up
// as "\r\n". Sink does the translation itself, so streams stay binary.
inline constexpr bool kCrLfText = true;
// Both separate path components in file names and patterns.
inline constexpr std::string_view kPathSeparators = "\\/";
// File names match without regard to ASCII case and may start with a drive
// letter ("C:").
inline constexpr bool kWindowsNames = true;
#else
inline constexpr bool kCrLfText = false;
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr bool kWindowsNames = false;
#endif

constexpr bool is_path_separator(char c) { return kPathSeparators.find(c) != std::string_view::npos; }

// Passes bytes through `stream` unchanged (the C runtime would otherwise turn
// "\n" into "\r\n" a second time).
inline void set_binary(std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#else
  (void)stream;
#endif
}

}  // namespace quorvex::host
