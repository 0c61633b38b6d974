#include "driver/naming.h"

#include <filesystem>
#include <system_error>

#include "util/filename.h"
#include "util/host.h"
#include "util/text.h"

namespace quorvex {

namespace {

size_t last_separator_end(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (host::is_path_separator(path[i - 1])) return i;
  return 0;
}

}  // namespace

Target target_of(const Input& input, const std::string& output_dir) {
  Target t;
  std::string stem = input.name;
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
    t.format = find_format(std::string_view(stem).substr(dot + 1));
    stem.resize(dot);
  }
  if (output_dir.empty()) {
    t.output = std::move(stem) + ".qz";
    return t;
  }
  // The part kept under the output folder: what lies below the walked
  // folder, or the bare name.
  const size_t from = input.below != Input::kNamed ? input.below : last_separator_end(stem);
  t.output = output_dir;
  if (!host::is_path_separator(t.output.back())) t.output += '/';  // taken by every host
  t.output.append(stem, std::min(from, stem.size()));
  t.output += ".qz";
  return t;
}

namespace {

// True for a name that is normal as it stands: no "." or ".." part, no
// empty one, no separator at its end.
bool is_plain(std::string_view name) {
  if (name.empty() || host::is_path_separator(name.back())) return false;
  size_t part = 0;  // where the current part starts
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !host::is_path_separator(name[i])) continue;
    const std::string_view p = name.substr(part, i - part);
    if ((p.empty() && i != 0) || p == "." || p == "..") return false;
    part = i + 1;
  }
  return true;
}

}  // namespace

OutputKeys::OutputKeys() {
  std::error_code ec;
  cwd_ = std::filesystem::current_path(ec);
  cwd_name_ = name_of(cwd_);
  if (!cwd_name_.empty() && !host::is_path_separator(cwd_name_.back())) cwd_name_ += '/';
}

std::string OutputKeys::of(const std::string& output) const {
  // The names of an archive are normal already: joined as they are, with
  // no parse of their parts (as many as there are files).
  if constexpr (!host::kWindowsNames) {
    if (!cwd_name_.empty() && is_plain(output)) return output.front() == '/' ? output : cwd_name_ + output;
  }
  std::filesystem::path p = path_of(output);
  if (p.is_relative()) p = cwd_ / p;
  std::string key = name_of(p.lexically_normal());
  if constexpr (host::kWindowsNames) {
    for (char& c : key) c = to_lower(c);
  }
  return key;
}

}  // namespace quorvex
