// The readers' entry points. Each reads its input to the end, writes every
// line of the conversion to `out` (the driver has written the header), and
// returns a ReaderStatus.
#pragma once

#include <cstdint>

namespace quorvex {

class InStream;
class Output;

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

ReaderStatus translate_TTS(InStream& in, Output& out, TurboTitleKind kind);
ReaderStatus translate_PJS(InStream& in, Output& out);
ReaderStatus translate_PAN(InStream& in, Output& out);
ReaderStatus translate_SB(InStream& in, Output& out);
ReaderStatus translate_ZEG(InStream& in, Output& out);
ReaderStatus translate_SCR(InStream& in, Output& out);
ReaderStatus translate_SSA(InStream& in, Output& out);
ReaderStatus translate_SUB(InStream& in, Output& out);

}  // namespace quorvex
