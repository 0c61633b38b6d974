#include "driver/formats.h"

#include "util/text.h"

namespace quorvex {

int16_t showlines = 0;
int16_t fmt = 0;

std::optional<int16_t> find_format(std::string_view extension) {
  for (int16_t i = 0; i < 10; ++i)
    if (iequals(extension, formats[i].extension)) return i;
  return std::nullopt;
}

}  // namespace quorvex
