// What every fuzz input must satisfy, beyond running clean under the
// sanitizers. Shared by the fuzz targets and by the unit test that replays
// the inputs once found faulty (tests/data/regressions/<target>/).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/sink.h"
#include "util/timevalue.h"

namespace quorvex::fuzzing {

struct ReaderTarget {
  std::string_view name;      // also the regression folder's name
  Reader reader;
  bool (*status_ok)(int16_t);  // what the reader's status table allows
  bool both_formats;           // the reader reads fmt: run as 0 and as 1
};

inline constexpr ReaderTarget kReaders[] = {
    {"tts", translate_TTS, [](int16_t s) { return s >= 0; }, true},
    {"pjs", translate_PJS, [](int16_t s) { return s == 0; }, false},
    {"pan", translate_PAN, [](int16_t s) { return s == 0; }, false},
    {"sb", translate_SB, [](int16_t s) { return s == 0 || s == 1; }, false},
    {"zeg", translate_ZEG, [](int16_t s) { return (s >= 0 && s <= 7) || s == 100; }, false},
    {"scr", translate_SCR, [](int16_t s) { return s == 0; }, false},
    {"ssa", translate_SSA, [](int16_t s) { return s == 0; }, false},
    {"sub", translate_SUB, [](int16_t s) { return s == 0; }, false},
};

inline const ReaderTarget* find_reader(std::string_view name) {
  for (const ReaderTarget& t : kReaders)
    if (t.name == name) return &t;
  return nullptr;
}

// Runs the reader over `input` in memory with the echo on; returns what is
// wrong, or "" when nothing is.
inline std::string check_reader(const ReaderTarget& target, std::string_view input) {
  for (int16_t format = 0; format <= (target.both_formats ? 1 : 0); ++format) {
    InStream in = InStream::from_memory(input);
    Sink file = Sink::memory();
    Sink console = Sink::memory();
    Output out(file, console, true);
    fmt = format;
    showlines = 1;
    const int16_t status = target.reader(in, out);
    if (!target.status_ok(status))
      return std::string(target.name).append(" returned status ").append(std::to_string(status))
          .append(" (format ").append(std::to_string(format)).append(")");
  }
  return {};
}

// The first byte picks a resolution (printable selectors keep inputs
// readable: "0" is 100), the rest is the time text.
inline constexpr int64_t kResolutions[16] = {
    100,  10,   1000, 10000, 1, 0, -1, 3, 7, 1000000, 4294, 4295, std::numeric_limits<int64_t>::max(),
    32767, -32768, 100000,
};

inline std::string check_time(std::string_view data) {
  if (data.empty()) return {};
  const int64_t res = kResolutions[static_cast<unsigned char>(data[0]) & 15];
  const std::string_view text = data.substr(1);

  TimeValue t{12345, 678};
  const int r = strtotime(text, t, res);
  if (r < 0 || r > 2) return std::string("strtotime returned ").append(std::to_string(r));
  if (r != 0 && t.usec != 0) return "usec set on failure";
  if (r == 0 && t.usec >= 1000000)
    return std::string("usec ").append(std::to_string(t.usec)).append(" at resolution ").append(std::to_string(res));

  // A printed time parses back to the same seconds and, at resolutions no
  // finer than microseconds, prints back to the same text.
  TimeText a, b;
  for (int64_t pr : {res, int64_t{100}}) {
    if (pr <= 0) continue;
    const std::string_view printed = timetostr(t, a, pr);
    if (printed.size() >= sizeof a.data) return "timetostr overran its buffer";
    TimeValue u;
    if (strtotime(printed, u, pr) != 0 || u.sec != t.sec)
      return std::string(printed).append(" does not parse back at ").append(std::to_string(pr));
    if (pr <= 1000000 && timetostr(u, b, pr) != printed)
      return std::string(printed).append(" prints back as ").append(b.view());
  }

  const TimeValue later{t.sec, t.usec + 1};
  if (cmptime(t, t) != 0 || cmptime(t, later) != -1 || cmptime(later, t) != 1) return "cmptime out of order";
  return {};
}

}  // namespace quorvex::fuzzing
