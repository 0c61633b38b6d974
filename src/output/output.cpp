#include "output/output.h"

#include "util/build_config.h"

namespace quorvex {

namespace {
constexpr std::string_view kTimeResLine = "#TimeRes 100 (to specify time units of 1/100 sec)\n";
constexpr std::string_view kTimeBlockRest =
    "#Shift 0     (1st shift is global, others are local to lines following them)\n"
    "#Ramp 0\n"
    "\n";
}  // namespace

std::string_view fheader() {
  // Columns of lines 3 and 4 line up for a 14-character telephone number.
  static constexpr std::string_view text =
      "# Quenza script file\n"
      "# For information about Quenza, contact " QUORVEX_CONTACT_NAME
      "\n"
      "# " QUORVEX_CONTACT_PHONE "  Internet: " QUORVEX_CONTACT_EMAIL
      "\n"
      "#                 WWW:      " QUORVEX_CONTACT_WEB
      "\n"
      "\n";
  return text;
}

void write_header(Output& out) {
  // The console sees the time block shortened to its first line.
  if (out.echo()) out.console_only(fheader());
  out.file_only(fheader());
  if (out.echo()) {
    out.console_only(kTimeResLine);
    out.console_only("\n");
  }
  out.file_only(kTimeResLine);
  out.file_only(kTimeBlockRest);
}

}  // namespace quorvex
