/*
 * Joins pieces of text into whole lines, placed directly in the output's room. The line functions
 * all end in put_pieces, which measures first and copies second; StyleDirective gathers its fields
 * in its own string before going the same way.
 */
#include "output/lines.h"

#include <cstring>

#include "util/text.h"

namespace quorvex {

namespace {

// Room for the pieces and the line feed, filled and handed over at once.
void put_pieces(Output& out, std::initializer_list<std::string_view> a, std::initializer_list<std::string_view> b) {
  // Starts at 1 for the line feed: "# " and "Note" give 2 + 4 + 1 = 7.
  size_t n = 1;
  for (std::string_view s : a) n += s.size();
  for (std::string_view s : b) n += s.size();
  char* const line = out.room(n);
  char* p = line;
  for (auto pieces : {a, b})
    for (std::string_view s : pieces) {
      // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
      if (!s.empty()) std::memcpy(p, s.data(), s.size());
      p += s.size();
    }
  *p = '\n';
  out.commit(n);
}

}  // namespace

void makecomment(std::string_view text, Output& out) { put_pieces(out, {"# ", text}, {}); }

void put_line(Output& out, std::initializer_list<std::string_view> pieces) { put_pieces(out, pieces, {}); }

void put_event(Output& out, std::string_view start, std::string_view stop,
               std::initializer_list<std::string_view> rest) {
  put_pieces(out, {start, " ", stop, " "}, rest);
}

void put_event(Output& out, std::string_view label, std::string_view start, std::string_view stop,
               std::initializer_list<std::string_view> rest) {
  // No blank is added behind the label, so it must bring its own.
  put_pieces(out, {label, start, " ", stop, " "}, rest);
}

StyleDirective::StyleDirective(int64_t slot) : text_("#D") {
  append_dec(text_, slot);
  text_.push_back(' ');
}

// Fields join without a separator, in the order of the calls.
StyleDirective& StyleDirective::flag(std::string_view text) {
  text_.append(text);
  return *this;
}

StyleDirective& StyleDirective::letter(std::string_view key, char value) {
  text_.append(key);
  text_.push_back(value);
  return *this;
}

StyleDirective& StyleDirective::number(std::string_view key, int64_t value) {
  text_.append(key);
  append_dec(text_, value);
  return *this;
}

// Leaves text_ unchanged, so a directive can be put again with another tail.
void StyleDirective::put(Output& out, std::string_view tail) { put_line(out, {text_, " ", tail}); }

}  // namespace quorvex
