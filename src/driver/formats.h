// The program's side of the format table (library/formats.h): the usage
// text, with one line per format.
#pragma once

#include <string>

#include "library/formats.h"

namespace quorvex {

// The usage text, with one line per format.
std::string usage_text();

}  // namespace quorvex
