#include "util/diagnostics.h"

#include <algorithm>

namespace quorvex {

void Diagnostics::warn(int64_t line, std::string_view text) {
  ++total_;
  last_line_ = line;
  // A file that warns on every line mostly warns of one kind again and
  // again, with the same text: that is told by its address, without
  // comparing its bytes.
  if (text.data() != last_text_.data() || text.size() != last_text_.size()) {
    last_text_ = text;
    last_kind_ = static_cast<size_t>(
        std::find_if(kinds_.begin(), kinds_.end(), [text](const Kind& k) { return k.text == text; }) - kinds_.begin());
    if (last_kind_ == kinds_.size()) kinds_.push_back({std::string(text), 0});
  }
  if (++kinds_[last_kind_].count <= kShownPerKind) shown_.push_back({line, std::string(text)});
}

std::vector<Diagnostics::Rest> Diagnostics::rest() const {
  std::vector<Rest> more;
  for (const Kind& k : kinds_)
    if (k.count > kShownPerKind) more.push_back({k.count - kShownPerKind, k.text});
  return more;
}

std::vector<std::string> Diagnostics::lines(std::string_view prefix) const {
  // "NAME:12: warning: ..." beside "NAME: warning: ..."; without a name,
  // "12: warning: ..." beside "warning: ...".
  const std::string whole_file = std::string(prefix) + (prefix.empty() ? "" : " ") + "warning: ";
  std::vector<std::string> out;
  for (const Diagnostic& d : shown_) {
    std::string line = d.line > 0 ? std::string(prefix) + std::to_string(d.line) + ": warning: " : whole_file;
    line.append(d.text).push_back('\n');
    out.push_back(std::move(line));
  }
  for (const Rest& r : rest())
    out.push_back(whole_file + std::to_string(r.count) + (r.count == 1 ? " more line: " : " more lines: ") + r.text +
                  "\n");
  return out;
}

}  // namespace quorvex
