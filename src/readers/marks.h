// The rule of the formats whose texts stand between time marks (Panimator,
// MacSubtitler): the text lines between two marks are one event, from the
// first mark to the second. What comes before the first mark is left out,
// and so is the text after the last one, which has no stop time; each is
// told once.
//
//   auto mark = first_mark(lines, report, is_mark, is_text);  // the first mark line
//   MarkedText text;
//   ... text.add(line, lines.number()) for each text line, and at each mark
//   put_event(..., {kDialogue, text.text()}); text.clear();
//   text.finish(report);                                     // at the end of the input
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"

namespace quorvex {

inline constexpr std::string_view kTextBeforeFirstMark = "text before the first time mark: left out";
inline constexpr std::string_view kTextAfterLastMark = "text after the last time mark has no stop time: left out";

// Reads up to the first line, trimmed, that is_mark() takes for a time mark,
// and returns it (valid until the next line is read); nothing when the input
// ends first. Of the lines before it, the first that is_text() takes for
// text (an empty line is none) is told about.
template <class IsMark, class IsText>
std::optional<std::string_view> first_mark(Lines& lines, const Report& report, IsMark is_mark, IsText is_text) {
  bool told = false;
  while (auto lin = lines.qfgets()) {
    const std::string_view line = tstrip(lin->text);
    if (is_mark(line)) return line;
    if (!told && !line.empty() && is_text(line)) {
      told = true;
      report.warn(kTextBeforeFirstMark);
    }
  }
  return std::nullopt;
}

// The text gathered since the last mark: each line behind one blank.
class MarkedText {
 public:
  // A text line, input line `number`.
  void add(std::string_view line, int64_t number) {
    if (text_.empty()) from_ = number;
    text_.push_back(' ');
    text_.append(line);
  }
  std::string_view text() const { return text_; }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }
  // At the end of the input: text after the last mark is told about.
  void finish(const Report& report) const {
    if (!text_.empty()) report.warn_at(from_, kTextAfterLastMark);
  }

 private:
  std::string text_;
  int64_t from_ = 0;  // the input line of the text's first line
};

}  // namespace quorvex
