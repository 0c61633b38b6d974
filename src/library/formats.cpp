/*
 * Searches the table in order; the result points into it, null without a match.
 */
#include "library/formats.h"

#include "util/text.h"

namespace quorvex {

const Format* find_format(std::string_view extension) {
  for (const Format& f : formats)
    if (iequals(extension, f.extension)) return &f;
  return nullptr;
}

}  // namespace quorvex
