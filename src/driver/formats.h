// The input formats: extension table, descriptions, and the readers'
// entry points.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex {

class InStream;
class Output;

// Set by the -v switch; every Output of the run echoes when it is set.
extern int16_t showlines;
// Format number of the file being converted (index into script_desc).
extern int16_t fmt;

int16_t translate_TTS(InStream& in, Output& out);
int16_t translate_PJS(InStream& in, Output& out);
int16_t translate_PAN(InStream& in, Output& out);
int16_t translate_SB(InStream& in, Output& out);
int16_t translate_ZEG(InStream& in, Output& out);
int16_t translate_SCR(InStream& in, Output& out);
int16_t translate_SSA(InStream& in, Output& out);
int16_t translate_SUB(InStream& in, Output& out);

using Reader = int16_t (*)(InStream& in, Output& out);

// Description of each format, indexed by format number.
inline constexpr std::string_view script_desc[10] = {
    "TurboTitle", "Old-TurboTitle", "Phoenix Japanimation Society", "Generic", "Panimator",
    "Subtitle",   "ZeroG",          "MacSubtitler",                 "SubStation Alpha", "SubSonic",
};

struct Format {
  std::string_view extension;  // compared case-blind, without the "."
  Reader reader;
};

// Indexed by format number.
inline constexpr Format formats[10] = {
    {"tts", translate_TTS}, {"tt", translate_TTS},  {"pjs", translate_PJS}, {"tim", translate_PJS},
    {"pan", translate_PAN}, {"sb", translate_SB},   {"zeg", translate_ZEG}, {"scr", translate_SCR},
    {"ssa", translate_SSA}, {"sub", translate_SUB},
};

// The format number for an extension (case-blind), if it is one of ours.
std::optional<int16_t> find_format(std::string_view extension);

}  // namespace quorvex
