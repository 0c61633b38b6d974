#include "driver/walk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "library/formats.h"
#include "util/filename.h"
#include "util/host.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

// The separator put between a folder and a name found in it.
constexpr char kSeparator = '/';  // taken by every host, and the same text on each

// The extension rule of the file arguments (the text after the last "."
// that is not the first byte), applied to a name found in a folder.
bool is_script_name(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && find_format(std::string_view(name).substr(dot + 1)) != nullptr;
}

std::string reason_of(const std::error_code& ec) { return ec.message(); }

struct Entry {
  std::string name;
  bool folder = false;
  std::string fault;  // what it is cannot be told: why
};

// The entries of one folder worth visiting, sorted; false (with the
// reason) when it cannot be listed.
bool list_folder(const std::string& path, std::vector<Entry>& entries, std::error_code& ec) {
  fs::directory_iterator it(path_of(path), ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // The kind comes with the listing on most hosts: no look at each file.
    std::error_code kind_ec;
    Entry e{name_of(it->path().filename()), false, {}};
    const bool link = it->is_symlink(kind_ec);
    const bool folder = !kind_ec && !link && it->is_directory(kind_ec);
    const bool regular = !kind_ec && !link && !folder && it->is_regular_file(kind_ec);
    if (kind_ec == std::errc::no_such_file_or_directory) continue;  // gone since it was listed
    if (kind_ec) {
      e.fault = reason_of(kind_ec);
    } else if (folder) {
      e.folder = true;
    } else if (!is_script_name(e.name)) {
      continue;
    } else if (link) {
      // A link to a folder is passed over; one to anything else (or to
      // nothing) is a file to convert.
      if (it->is_directory(kind_ec)) continue;
    } else if (!regular) {
      continue;  // a pipe or device under an archive is not a script
    }
    entries.push_back(std::move(e));
  }
  if (ec) return false;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

// `below`: where in `folder` (and in every name found beneath it) the path
// below the walked folder starts.
void walk(const std::string& folder, size_t below, std::vector<Input>& out) {
  std::vector<Entry> entries;
  std::error_code ec;
  if (!list_folder(folder, entries, ec)) {
    out.push_back({folder, below, reason_of(ec)});
    return;
  }
  const bool ends_in_separator = !folder.empty() && host::is_path_separator(folder.back());
  // The walked folder's own name ends where the paths below it start.
  if (below == Input::kNamed) below = folder.size() + (ends_in_separator ? 0 : 1);
  for (Entry& e : entries) {
    std::string path = ends_in_separator ? folder + e.name : folder + kSeparator + e.name;
    if (e.folder) walk(path, below, out);
    else out.push_back({std::move(path), below, std::move(e.fault)});
  }
}

bool is_folder(const std::string& name) {
  std::error_code ec;
  return fs::is_directory(path_of(name), ec);
}

}  // namespace

void walk_folder(const std::string& folder, std::vector<Input>& out) {
  try {
    walk(folder, Input::kNamed, out);
  } catch (const std::system_error& e) {
    out.push_back({folder, Input::kNamed, e.code().message()});
  }
}

std::vector<Input> gather_inputs(const std::vector<std::string>& files, bool recursive) {
  std::vector<Input> inputs;
  inputs.reserve(files.size());
  for (const std::string& f : files) {
    if (recursive && is_folder(f)) walk_folder(f, inputs);
    else inputs.push_back({f, Input::kNamed, {}});
  }
  return inputs;
}

}  // namespace quorvex
