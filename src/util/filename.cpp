/*
 * Converts names between bytes and the form std::filesystem holds: on Windows each direction asks
 * the system for the length, then converts into a string of that size; elsewhere the bytes pass
 * unchanged.
 */
#include "util/filename.h"

#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>
#endif

namespace quorvex {

#ifdef _WIN32

std::filesystem::path path_of(const std::string& name) {
  // The call takes an int length and fails on 0, so both cases end here as an empty path.
  if (name.empty() || name.size() > INT_MAX) return std::filesystem::path(std::wstring());
  const int bytes = static_cast<int>(name.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), bytes, nullptr, 0);
  // With the length given, n counts no terminator; a failed call returns 0, which leaves the path
  // empty.
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), bytes, wide.data(), n);
  return std::filesystem::path(std::move(wide));
}

std::string name_of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int chars = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), chars, nullptr, 0, nullptr, nullptr);
  std::string name(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), chars, name.data(), n, nullptr, nullptr);
  return name;
}

#else

// File names are bytes to the system, and to std::filesystem too.
std::filesystem::path path_of(const std::string& name) { return std::filesystem::path(name); }

std::string name_of(const std::filesystem::path& path) { return path.native(); }

#endif

}  // namespace quorvex
