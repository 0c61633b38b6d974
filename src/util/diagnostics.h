// What a conversion has to tell about its input beside the output: the
// lines it could not convert as they stand, and why.
//
//   Diagnostics found;
//   found.warn(3, "no double quote before the text; kept as a comment");
//   found.warn(0, "no byte order mark; read as UTF-16LE");   // the whole file
//
// A warning's text names its kind. A file with thousands of lines of one
// kind gives its first few and a count of the rest, so the telling stays
// short however bad the file is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

struct Diagnostic {
  int64_t line = 0;  // the input line, counted from 1; 0 for the whole file
  std::string text;
};

class Diagnostics {
 public:
  // Warnings of one kind shown with their lines; the rest are counted.
  static constexpr size_t kShownPerKind = 3;

  // Records a warning about input line `line` (0: about the whole file).
  // A text given again at the address and size of the last one is taken
  // for the same text: a text's bytes (the program's constants) stay as
  // they are while warnings are recorded.
  void warn(int64_t line, std::string_view text);

  bool empty() const { return kinds_.empty(); }
  // True when the last warning was about `line` (a line, not the file).
  bool told_about(int64_t line) const { return line > 0 && line == last_line_; }
  // Every warning recorded, shown or counted.
  size_t count() const { return total_; }

  // The warnings to show, in the order they were found.
  const std::vector<Diagnostic>& shown() const { return shown_; }
  // For each kind with more warnings than were shown, how many more, in the
  // order the kinds were first found.
  struct Rest {
    size_t count;
    std::string text;
  };
  std::vector<Rest> rest() const;

  // Every warning as a finished line: "PREFIXLINE: warning: TEXT" for a line,
  // "PREFIXwarning: TEXT" for the whole file (PREFIX as "NAME:" or empty;
  // the driver gives it the file name, "NAME:"), then a line per kind for the
  // rest, such as "PREFIXwarning: 997 more lines: TEXT". Each ends in "\n".
  std::vector<std::string> lines(std::string_view prefix) const;

 private:
  struct Kind {
    std::string text;
    size_t count = 0;
  };
  std::vector<Kind> kinds_;  // few: one per kind found
  std::string_view last_text_;  // the last warning's text, as it was given
  size_t last_kind_ = 0;         // and its kind
  std::vector<Diagnostic> shown_;
  size_t total_ = 0;
  int64_t last_line_ = 0;
};

}  // namespace quorvex
