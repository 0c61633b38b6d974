// Lines as qfgets stores them: the text, then "\n" where a line end closed
// it. For the tests that hold the line reader to its byte-at-a-time model
// and read streams line by line.
#pragma once

#include <cstdint>
#include <string>

#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"

namespace test_support {

// The next line of `lines` into `buf`; false at the end, `buf` left as it was.
inline bool qfgets(std::string& buf, quorvex::Lines& lines) {
  const auto line = lines.qfgets();
  if (!line) return false;
  buf.assign(line->text);
  if (line->ended) buf.push_back('\n');
  return true;
}

// The same through a line reader of its own, for a test that moves about in
// `in` between lines (their numbers and warnings are not kept).
inline bool qfgets(std::string& buf, int32_t limit, quorvex::InStream& in) {
  quorvex::Report nowhere;
  quorvex::Lines lines(in, nowhere, limit);
  return qfgets(buf, lines);
}

}  // namespace test_support
