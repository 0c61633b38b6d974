// The readers' entry points. Each reads its input's lines to the end, writes
// every line of the conversion to `out` (the header is written already),
// tells `report` about the lines it could not convert as they stand, and
// returns a ReaderStatus.
#pragma once

#include <cstdint>

namespace quorvex {

class Lines;
class Output;
class Report;

// What a reader returns, as the driver takes it:
//   0          the file converted without a fault;
//   positive   the file counts as failed: "Error in file!" is printed;
//   negative   "Error in file!" is printed, but the file is not counted
//              as failed (no reader returns one today).
// Which reader returns which:
//   translate_TTS  the number of event lines it could not convert (at most
//                  INT16_MAX);
//   translate_SB   1 when the input ends inside a record, else 0;
//   translate_ZEG  the code 1 to 7 of the last bad event line, 100 when its
//                  name tables cannot be had, else 0;
//   the others     always 0.
using ReaderStatus = int16_t;

// TurboTitle texts start with a word of their own; Old TurboTitle texts do not.
enum class TurboTitleKind : uint8_t { kTurboTitle, kOldTurboTitle };

ReaderStatus translate_TTS(Lines& lines, Output& out, const Report& report, TurboTitleKind kind);
ReaderStatus translate_PJS(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_PAN(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_SB(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_ZEG(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_SCR(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_SSA(Lines& lines, Output& out, const Report& report);
ReaderStatus translate_SUB(Lines& lines, Output& out, const Report& report);

}  // namespace quorvex
