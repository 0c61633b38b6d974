// What every fuzz input must satisfy, beyond running clean under the
// sanitizers. Shared by the fuzz targets and by the unit test that replays
// the inputs once found faulty (tests/data/regressions/<target>/).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "driver/formats.h"
#include "library/convert.h"
#include "util/instream.h"
#include "output/sink.h"
#include "util/diagnostics.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex::fuzzing {

struct ReaderTarget {
  std::string_view name;      // also the regression folder's name
  Reader reader;
  bool (*status_ok)(int16_t);  // what the reader's status table allows
  bool both_formats;           // TurboTitle: run as format 0 and as format 1
  bool echo_all;               // the echo repeats the file exactly (else a part of it)
  bool from_file;              // the reader works otherwise on a file: must write the same
};

inline constexpr ReaderTarget kReaders[] = {
    {"tts", formats[0].reader, [](int16_t s) { return s >= 0; }, true, true, false},
    {"pjs", translate_PJS, [](int16_t s) { return s == 0; }, false, true, false},
    {"pan", translate_PAN, [](int16_t s) { return s == 0; }, false, true, false},
    {"sb", translate_SB, [](int16_t s) { return s == 0 || s == 1; }, false, true, false},
    {"zeg", translate_ZEG, [](int16_t s) { return (s >= 0 && s <= 7) || s == 100; }, false, true, false},
    // Command comments and empty lines go to the file alone.
    {"scr", translate_SCR, [](int16_t s) { return s == 0; }, false, false, false},
    {"ssa", translate_SSA, [](int16_t s) { return s == 0; }, false, false, false},
    // Read twice, the second time after a seek: a file must write what memory writes.
    {"sub", translate_SUB, [](int16_t s) { return s == 0; }, false, true, true},
};

// True when `part` is `whole` with some bytes left out.
inline bool is_subsequence(std::string_view part, std::string_view whole) {
  size_t i = 0;
  for (char c : whole)
    if (i < part.size() && part[i] == c) ++i;
  return i == part.size();
}

inline const ReaderTarget* find_reader(std::string_view name) {
  for (const ReaderTarget& t : kReaders)
    if (t.name == name) return &t;
  return nullptr;
}

inline Reader reader_of(const ReaderTarget& target, int16_t format) {
  return target.both_formats ? formats[static_cast<size_t>(format)].reader : target.reader;
}

struct ReaderRun {
  std::string file, console;
  int16_t status;
  Diagnostics found;
};

// Runs the reader over `in`; its warnings are gathered when `warn` is set.
inline ReaderRun run_reader_over(const ReaderTarget& target, InStream& in, int16_t format, bool echo, bool warn) {
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  ReaderRun run;
  Diagnostics unread;
  run.status = read_stream(reader_of(target, format), in, file, console, echo, warn ? run.found : unread);
  run.file = file.take_contents();
  run.console = console.take_contents();
  return run;
}

inline ReaderRun run_reader(const ReaderTarget& target, std::string_view input, int16_t format, bool echo,
                            bool warn = false) {
  InStream in = InStream::from_memory(input);
  return run_reader_over(target, in, format, echo, warn);
}

// The same run from a file, the input written to a file of this process's own.
inline ReaderRun run_reader_from_file(const ReaderTarget& target, std::string_view input, int16_t format) {
#ifdef _WIN32
  const int pid = _getpid();
#else
  const int pid = static_cast<int>(getpid());
#endif
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("quorvex-check-" + std::to_string(pid) + ".in")).string();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    const bool written = std::fwrite(input.data(), 1, input.size(), f) == input.size();
    if (std::fclose(f) == 0 && written) {
      InStream in = InStream::open_file(path);
      ReaderRun run = run_reader_over(target, in, format, false, true);
      std::remove(path.c_str());
      return run;
    }
  }
  std::remove(path.c_str());
  return {"(no input file)", "", -1, {}};
}

// Warnings name lines the input has (at most one more than its line-end
// bytes, whatever the encoding), or the whole file; each kind shows a few.
inline std::string check_warnings(const Diagnostics& found, std::string_view input) {
  const auto ends = static_cast<int64_t>(std::count(input.begin(), input.end(), '\n') +
                                         std::count(input.begin(), input.end(), '\r'));
  size_t rest = 0;
  for (const Diagnostics::Rest& r : found.rest()) rest += r.count;
  if (found.shown().size() + rest != found.count()) return " lost count of its warnings";
  for (const Diagnostic& d : found.shown()) {
    if (d.line < 0 || d.line > ends + 1)
      return std::string(" warned of line ").append(std::to_string(d.line)).append(": ").append(d.text);
    if (d.text.empty() || d.text.find('\n') != std::string::npos) return " gave a warning that is no one line";
  }
  return {};
}

// Runs the reader over `input` in memory, with the echo off and on (and
// from a file where that reads otherwise); returns what is wrong, or "" when
// nothing is.
inline std::string check_reader(const ReaderTarget& target, std::string_view input) {
  for (int16_t format = 0; format <= (target.both_formats ? 1 : 0); ++format) {
    const std::string where = std::string(target.name).append(" (format ").append(std::to_string(format)).append(")");
    const ReaderRun quiet = run_reader(target, input, format, false);
    const ReaderRun echoed = run_reader(target, input, format, true);
    const ReaderRun warned = run_reader(target, input, format, false, true);
    if (!target.status_ok(quiet.status))
      return std::string(where).append(" returned status ").append(std::to_string(quiet.status));
    if (echoed.status != quiet.status || echoed.file != quiet.file)
      return std::string(where).append(" wrote another file with the echo on");
    if (!quiet.console.empty() && quiet.status < 100)
      return std::string(where).append(" wrote to the console with the echo off");
    if (target.echo_all ? echoed.console != echoed.file : !is_subsequence(echoed.console, echoed.file))
      return std::string(where).append(" echoed what is not in the file");
    if (quiet.file.find('\0') != std::string::npos) return std::string(where).append(" wrote a NUL byte");
    if (warned.status != quiet.status || warned.file != quiet.file)
      return std::string(where).append(" wrote another file while gathering warnings");
    if (const std::string fault = check_warnings(warned.found, input); !fault.empty())
      return std::string(where).append(fault);
    if (target.from_file) {
      const ReaderRun from_file = run_reader_from_file(target, input, format);
      if (from_file.status != quiet.status || from_file.file != quiet.file)
        return std::string(where).append(" wrote another file reading from a file");
      if (from_file.found.lines("") != warned.found.lines(""))
        return std::string(where).append(" warned otherwise reading from a file");
    }
  }
  return {};
}

// The first byte picks a resolution (printable selectors keep inputs
// readable: "0" is 100), the rest is the time text.
inline constexpr int64_t kResolutions[16] = {
    100,  10,   1000, 10000, 1, 0, -1, 3, 7, 1000000, 4294, 4295, std::numeric_limits<int64_t>::max(),
    32767, -32768, 100000,
};

// strtotime read field by field, the plain way, for comparison with the
// library's faster reading. Each field is read like a 32-bit long, stopping
// at its limit; the weighted sum is unsigned 32-bit.
inline int reference_strtotime(std::string_view text, TimeValue& time, int64_t resolution) {
  time.usec = 0;
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i >= text.size() || !is_digit(text[i])) return 1;
  const auto field = [&](uint32_t weight) {
    const NumberScan n = scan_number(text, i);
    i = n.end;
    return static_cast<uint32_t>(std::min<int64_t>(n.value, std::numeric_limits<int32_t>::max())) * weight;
  };
  time.sec = field(3600);
  for (uint32_t weight : {60u, 1u}) {
    if (i + 1 >= text.size() || !is_digit(text[i + 1])) return 1;
    ++i;
    time.sec += field(weight);
  }
  if (i + 1 >= text.size()) return 1;
  const int64_t fraction = scan_number(text, i + 1).value;
  if (resolution <= 0 || fraction < 0 || fraction >= resolution) return 2;
  const auto r = static_cast<uint64_t>(resolution);
  const auto usec = (static_cast<unsigned __int128>(fraction) * 1000000u + r / 2) / r;
  time.usec = static_cast<uint32_t>(usec < 999999u ? usec : 999999u);
  return 0;
}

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
  TimeValue ref{12345, 678};
  if (reference_strtotime(text, ref, res) != r || ref.sec != t.sec || ref.usec != t.usec)
    return std::string("strtotime differs from the field by field reading at resolution ").append(std::to_string(res));

  // A printed time parses back to the same seconds and, at resolutions no
  // finer than microseconds, prints back to the same text.
  TimeText a, b;
  for (int64_t pr : {res, int64_t{100}}) {
    if (pr <= 0) continue;
    const std::string_view printed = timetostr(t, a, pr);
    if (printed.size() >= sizeof a.data) return "timetostr overran its buffer";
    {
      const auto r = static_cast<uint64_t>(pr);
      const auto fraction = static_cast<unsigned long long>((static_cast<unsigned __int128>(r) * t.usec + r / 2) / 1000000u);
      char want[64];
      const int n = std::snprintf(want, sizeof want, "%u:%02u:%02u.%0*llu", t.sec / 3600, (t.sec / 60) % 60, t.sec % 60,
                                  pr > 10 ? 2 : 0, fraction);
      if (printed != std::string_view(want, static_cast<size_t>(n)))
        return std::string("timetostr differs from printf: ").append(printed);
    }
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
