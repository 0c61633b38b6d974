// What differs between the hosts Quorvex is built for. Everything else is
// the same source on every host.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Files opened by the program are read and written through bare descriptors
// (read, write, close) where the host has them. Windows keeps the C
// library's streams; the WebAssembly module has no files at all, and must
// import no call that reads or writes one.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define QUORVEX_DESCRIPTORS 1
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

// Asks for large pages behind a big table that is filled at once (fewer page
// faults); only advice, and nothing on hosts without it. `p` is aligned to
// `n`, a multiple of the large page size.
inline void advise_large_pages(void* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, n, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

// Reserves disk space for `length` more bytes of a file from `offset`
// without changing its size: writing into space reserved in one call costs
// the file system less than reserving it page by page as the bytes arrive.
// Only advice: false when the file, its file system or the host cannot.
inline bool preallocate(int fd, long long offset, long long length) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  return fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0;
#else
  (void)fd;
  (void)offset;
  (void)length;
  return false;
#endif
}
inline bool preallocate(std::FILE* stream, long long offset, long long length) {
#if defined(__linux__)
  return preallocate(fileno(stream), offset, length);
#else
  (void)stream;
  (void)offset;
  (void)length;
  return false;
#endif
}

// Gives back what preallocate reserved past the end of the file, once its
// bytes are all written: cutting a file to its own size releases the blocks
// beyond it and changes nothing else.
inline void release_preallocated(int fd) {
#if defined(__linux__)
  struct stat st;
  if (fstat(fd, &st) == 0) (void)!ftruncate(fd, st.st_size);
#else
  (void)fd;
#endif
}
inline void release_preallocated(std::FILE* stream) {
#if defined(__linux__)
  release_preallocated(fileno(stream));
#else
  (void)stream;
#endif
}

}  // namespace quorvex::host
