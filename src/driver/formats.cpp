/*
 * Builds the usage text from a fixed head and tail around one piece per entry of the format table.
 */
#include "driver/formats.h"

#include "util/build_config.h"

namespace quorvex {

std::string usage_text() {
  std::string text =
      "Quorvex " QUORVEX_VERSION_TEXT "\n"
      "Convert non-QZ timed script files to Quenza format\n"
      "\n"
      "Usage: quorvex [-v[erbose]] file1.ext [file2.ext] [file3.ext]...\n"
      "\n"
      "where the .ext extensions of the input file(s) must be one of:\n";
  // No line end is added, so each `usage` must bring its own.
  for (const Format& f : formats) text += f.usage;
  text +=
      "\n"
      "Output file(s) will be created with a .qz extension.\n"
      "The -v or -verbose switch causes converted lines to be displayed.\n";
  return text;
}

}  // namespace quorvex
