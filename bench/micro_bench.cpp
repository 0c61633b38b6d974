// Micro-benchmarks of the hot routines and of each reader over a generated
// in-memory script. Bytes per second count input bytes.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/formats.h"
#include "library/convert.h"
#include "output/clock.h"
#include "output/output.h"
#include "scripts.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"
#include "output/sink.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace {

using namespace quorvex;

// 8 MB of each kind, made once; the map keeps every script in place.
const std::string& script(std::string_view ext) {
  // The transparent std::less<> lets find take the string_view as it is; a std::string key is
  // built only when a script is first made.
  static std::map<std::string, std::string, std::less<>> cache;
  if (auto it = cache.find(ext); it != cache.end()) return it->second;
  // A fresh generator with the same seed for each kind, so a script does not depend on which kinds
  // were asked for before it.
  bench::ScriptGen gen(20261220);
  return cache.emplace(std::string(ext), gen.make(ext, 8 << 20)).first->second;
}

// Reads `bytes` line by line once per iteration.
void read_all_lines(benchmark::State& state, const std::string& bytes) {
  // The stream, report and line reader are made anew inside the timed loop: each pass must start
  // at the first byte, and their setup counts in the time.
  for (auto _ : state) {
    InStream in = InStream::from_memory(bytes);
    Report report;
    Lines lines(in, report);
    size_t n = 0;
    while (auto line = lines.qfgets()) n += line->text.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Lines of a typical script with each of the three line ends.
void BM_qfgets(benchmark::State& state) {
  // A copy, since the line ends may be rewritten below and the cached script must stay as it is
  // for the reader benchmarks.
  std::string bytes = script("ssa");
  const char* ends[] = {"\r\n", "\n", "\r"};
  if (state.range(0) != 0) {
    std::string conv;
    // Drops each CR and puts the chosen end for each LF: "a\r\nb" becomes "a\nb" for argument 1
    // and "a\rb" for argument 2. The byte rate then counts the rewritten text.
    for (char c : bytes)
      if (c == '\n') conv += ends[state.range(0)];
      else if (c != '\r') conv.push_back(c);
    bytes = std::move(conv);
  }
  read_all_lines(state, bytes);
  state.SetLabel(state.range(0) == 0 ? "CR LF" : state.range(0) == 1 ? "LF" : "CR");
}
BENCHMARK(BM_qfgets)->Arg(0)->Arg(1)->Arg(2);

// One line far beyond the limit, handed over in pieces.
void BM_qfgets_long_line(benchmark::State& state) {
  // 10485760 bytes with no line end at all, so only the end of the input finishes the line.
  const std::string bytes(10 << 20, 'x');
  read_all_lines(state, bytes);
}
BENCHMARK(BM_qfgets_long_line);

void BM_tstrip(benchmark::State& state) {
  const std::vector<std::string> lines = {"  Dialogue: Marked=0,0:00:01.00,0:00:03.50,Main,Bob,0000,0000,0000,,Hi\n",
                                          "\t\t   \r\n", "0:00:01.00,0:00:02.00,A line without padding",
                                          std::string(200, ' ') + "x" + std::string(200, ' ')};
  // Kept across iterations so that the copies can reuse its capacity.
  std::string s;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& l : lines) {
      // Filled again before each call, so that tstrip gets the unstripped line every time; this
      // copy is part of the measured time.
      s = l;
      benchmark::DoNotOptimize(tstrip(s).size());
      bytes += l.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_tstrip);

void BM_tstrip_view(benchmark::State& state) {
  const std::string l = "   Dialogue: Marked=0,0:00:01.00,0:00:03.50,Main,Bob,0000,0000,0000,,Hi   \n";
  // The cast picks the string_view overload, which cannot change the const line, so nothing has to
  // be refilled between calls.
  for (auto _ : state) benchmark::DoNotOptimize(tstrip(std::string_view(l)).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * l.size()));
}
BENCHMARK(BM_tstrip_view);

void BM_strtotime(benchmark::State& state) {
  const std::string_view texts[] = {"0:00:01.00", "1:23:45.67", "0:59:59.999", "12:00:00.5"};
  // Paired with texts by index, one unit per last decimal digit written: 1000 goes with ".999", 10
  // with ".5".
  const int64_t res[] = {100, 100, 1000, 10};
  TimeValue tv;
  for (auto _ : state)
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(strtotime(texts[i], tv, res[i]) + tv.usec);
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_strtotime);

void BM_timetostr(benchmark::State& state) {
  TimeText buf;
  TimeValue tv{3725, 500000};
  for (auto _ : state) {
    // The time changes on each call, so no single text is measured, and wraps below 36000 s to
    // stay under ten hours: 35999 would step to 6.
    tv.sec = (tv.sec + 7) % 36000;
    benchmark::DoNotOptimize(timetostr(tv, buf, 100).size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_timetostr);

void BM_append_dec(benchmark::State& state) {
  std::string out;
  int64_t v = 0;
  for (auto _ : state) {
    // clear leaves the capacity in place, so the loop measures the digits rather than allocation.
    out.clear();
    append_dec(out, v++ % 100000, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_append_dec);

void BM_scan_number(benchmark::State& state) {
  // A lone digit, text after the number, leading blanks with a sign, a comma after the number, and
  // more digits than 64 bits can hold.
  const std::string_view texts[] = {"7", "42 x", "  -1234", "36005,36010", "99999999999999999999999"};
  for (auto _ : state)
    for (std::string_view t : texts) benchmark::DoNotOptimize(scan_number(t).value);
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_scan_number);

void BM_clock_print(benchmark::State& state) {
  // Room for two texts, because the second print starts where the first one ended.
  char out[2 * Clock::kMaxText];
  int64_t t = 0;
  for (auto _ : state) {
    t = (t + 37) % 360000;
    char* p = Clock::of_tenths(t).print(out);
    // Splits t, in tenths, into fields: 37037 gives 1, 1, 43 and, from t % 100, 37.
    p = Clock::of_fields(t / 36000, t / 600 % 60, t / 10 % 60, t % 100).print(p);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_clock_print);

void BM_nextnonspc(benchmark::State& state) {
  const std::string line = "E 1 0:00:01.00 0:00:03.50 Main Bob Hello there, general";
  for (auto _ : state) {
    // Each call starts at the position the last one returned, so the loop ends only because
    // nextnonspc moves forward.
    size_t pos = 0, words = 0;
    while (pos < line.size()) pos = nextnonspc(line, pos), ++words;
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_nextnonspc);

// A reader over its script, writing to a memory sink (the echo off) or to
// memory sinks for both the file and the console (the echo on). The reader
// is the one the program picks for the extension ("sub-nostop" is a
// SubSonic script).
void reader_bench(benchmark::State& state, std::string_view ext, bool echo) {
  // Fetched before the loop, so that making the script is not timed.
  const std::string& bytes = script(ext);
  // "sub-nostop" is cut to "sub"; without a hyphen find gives npos and substr keeps the whole
  // name. The script above is looked up by the full name, so both variants share a reader but not
  // a script.
  const Format* format = find_format(ext.substr(0, ext.find('-')));
  if (format == nullptr) {
    state.SkipWithError("no format for the extension");
    return;
  }
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  for (auto _ : state) {
    // The sinks outlive the iterations and are emptied at the start of each, so output does not
    // pile up and the last pass's text is still there after the loop.
    InStream in = InStream::from_memory(bytes);
    (void)file.take_contents();
    (void)console.take_contents();
    Diagnostics found;
    benchmark::DoNotOptimize(read_stream(format->reader, in, file, console, echo, found));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  // The output of a single pass, not a total over the iterations.
  state.counters["out_bytes"] = static_cast<double>(file.take_contents().size());
}

// The name is pasted into identifiers, where a hyphen cannot stand, so it is given apart from the
// extension. Each use registers two benchmarks, echo off and echo on.
#define QUORVEX_READER_BENCH(name, ext)                                                      \
  void BM_reader_##name(benchmark::State& s) { reader_bench(s, ext, false); }                \
  BENCHMARK(BM_reader_##name)->Unit(benchmark::kMillisecond);                                  \
  void BM_reader_##name##_echo(benchmark::State& s) { reader_bench(s, ext, true); }          \
  BENCHMARK(BM_reader_##name##_echo)->Unit(benchmark::kMillisecond);

QUORVEX_READER_BENCH(tts, "tts")
QUORVEX_READER_BENCH(tt, "tt")
QUORVEX_READER_BENCH(pjs, "pjs")
QUORVEX_READER_BENCH(tim, "tim")
QUORVEX_READER_BENCH(pan, "pan")
QUORVEX_READER_BENCH(sb, "sb")
QUORVEX_READER_BENCH(zeg, "zeg")
QUORVEX_READER_BENCH(scr, "scr")
QUORVEX_READER_BENCH(ssa, "ssa")
QUORVEX_READER_BENCH(sub, "sub")
QUORVEX_READER_BENCH(sub_nostop, "sub-nostop")

// The output path alone: header, then many short lines through Output.
void BM_output_lines(benchmark::State& state) {
  const std::string line = "0:00:01.00 0:00:03.50 D0 {Bob} Hello there, general captain\n";
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  for (auto _ : state) {
    (void)file.take_contents();
    // Made anew for each pass, so that every iteration writes one header and 10000 lines into an
    // emptied sink.
    Output out(file, console, false);
    write_header(out);
    for (int i = 0; i < 10000; ++i) out.put(line);
  }
  // Counts the lines only; the header is timed but left out of the bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 10000 * line.size()));
}
BENCHMARK(BM_output_lines);

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
