// Line input shared by every reader.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex {

class InStream;

// The line limit every reader passes to qfgets.
inline constexpr int32_t kLineLimit = 16384;

// Reads one line of at most `limit` bytes (the line end counts, stored as a
// single "\n" whatever it was: CR, LF or CR LF). A longer line is handed over
// in pieces of `limit` bytes without a line feed. Returns false, leaving
// `buf` as it was, when the stream was at its end (or failed) before the
// first byte. A limit below 1 is taken as 1 so that every call makes progress.
bool qfgets(std::string& buf, int32_t limit, InStream& in);

}  // namespace quorvex
