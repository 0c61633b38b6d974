// The input formats: one table from which the extension lookup, the
// library's list of formats and the program's usage text are all made.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "readers/readers.h"

namespace quorvex {

using Reader = ReaderStatus (*)(Lines& lines, Output& out, const Report& report);

struct Format {
  std::string_view extension;    // compared case-blind, without the "."
  std::string_view description;  // on the "Converting" line
  std::string_view usage;        // its line in the usage text, tab and line feed included
  Reader reader;                 // the TurboTitle rows hand their kind to the one reader
  bool reads_twice = false;      // the reader goes back to the start: a pipe must be held first
};

inline constexpr std::array<Format, 10> formats = {{
    {"tts", "TurboTitle", "\t.tts (TurboTitle script)\n",
     [](Lines& lines, Output& out, const Report& report) {
       return translate_TTS(lines, out, report, TurboTitleKind::kTurboTitle);
     }},
    {"tt", "Old-TurboTitle", "\t.tt  (Old TurboTitle script)\n",
     [](Lines& lines, Output& out, const Report& report) {
       return translate_TTS(lines, out, report, TurboTitleKind::kOldTurboTitle);
     }},
    {"pjs", "Phoenix Japanimation Society", "\t.pjs (Phoenix Japanimation Society script)\n", translate_PJS},
    {"tim", "Generic", "\t.tim (generic timed script)\n", translate_PJS},
    {"pan", "Panimator", "\t.pan (Panimator script)\n", translate_PAN},
    {"sb", "Subtitle", "\t.sb  (Old, obscure Subtitle script - rename from .sub extension to .sb)\n",
     translate_SB},
    {"zeg", "ZeroG", "\t.zeg (ZeroG script)\n", translate_ZEG},
    {"scr", "MacSubtitler", "\t.scr (MacSubtitler script)\n", translate_SCR},
    {"ssa", "SubStation Alpha", "\t.ssa (SubStation Alpha script)\n", translate_SSA},
    {"sub", "SubSonic", "\t.sub (SubSonic script)\n", translate_SUB, true},
}};

// The format of an extension (case-blind), if it is one of ours.
const Format* find_format(std::string_view extension);

}  // namespace quorvex
