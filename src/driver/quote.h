// Names on standard error, where a line is read as a message: a name that
// holds a control character (a newline could forge a "NAME:LINE: warning:"
// line) is quoted as the GNU tools quote it, 'a'$'\n''b'. Other names are
// written as they are, so that standard error reads as it always did.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

// True when `name` holds a byte below 32 or DEL.
bool has_control(std::string_view name);

// `name` itself, or its quoted form when it holds a control character.
std::string shown_name(std::string_view name);

}  // namespace quorvex
