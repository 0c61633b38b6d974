/*
 * Puts comment lines and style directives together from pieces; a directive grows in its own
 * string and reaches the output only when put() writes it as one line.
 */
#include "output/lines.h"

#include "util/text.h"

namespace quorvex {

void makecomment(std::string_view text, Output& out) { put_line(out, {"# ", text}); }

void tell_stop_before_start(const Report& report, int64_t line) { report.warn_untold(line, kStopBeforeStart); }

StyleDirective::StyleDirective(int64_t slot) : text_("#D") {
  append_dec(text_, slot);
  text_.push_back(' ');
}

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

// Without any fields two blanks precede the tail, since text_ still ends with the one behind the
// slot: "#D1  Main".
void StyleDirective::put(Output& out, std::string_view tail) { put_line(out, {text_, " ", tail}); }

}  // namespace quorvex
