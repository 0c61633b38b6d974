// What one conversion tells about its input beside the output: warnings,
// each about an input line. The line reader the conversion reads through
// tells the report which line it handed over last, so that a reader or a
// line builder warns about "this line" without counting lines itself.
//
//   Diagnostics found;
//   Report report(found);
//   Lines lines(in, report);
//   while (auto line = lines.qfgets())
//     if (line->text.empty()) report.warn("empty line");   // "N: warning: empty line"
#pragma once

#include <cstdint>
#include <string_view>

#include "util/diagnostics.h"

namespace quorvex {

class Lines;

class Report {
 public:
  // Warnings go nowhere.
  Report() = default;
  explicit Report(Diagnostics& found) : found_(&found) {}

  // The input line handed over last, from 1 (0 before the first).
  int64_t line() const;
  // A warning about that line.
  void warn(std::string_view text) const { warn_at(line(), text); }
  // A warning about input line `line` (0: about the whole file).
  void warn_at(int64_t line, std::string_view text) const {
    if (found_ != nullptr) found_->warn(line, text);
  }
  // The same, unless the last warning was about that line already: a
  // consequence of a fault that was told is not told again.
  void warn_untold(int64_t line, std::string_view text) const {
    if (found_ != nullptr && !found_->told_about(line)) found_->warn(line, text);
  }

 private:
  friend class Lines;
  // The line reader, which outlives the warnings made through it.
  void count_from(const Lines* lines) { lines_ = lines; }

  Diagnostics* found_ = nullptr;
  const Lines* lines_ = nullptr;
};

}  // namespace quorvex
