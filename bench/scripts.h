// Generated in-memory scripts for the reader benchmarks: well-formed lines in
// the shapes each format reads, from a fixed seed, so every run times the
// same bytes. bench/run_benchmarks.py makes the large files the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quorvex::bench {

// Builds one script at a time in out_, with all choices drawn from state_. make() resets the clock
// and the event count but not state_, so a second call on the same object goes on with the random
// sequence and gives other bytes; for repeatable bytes, start from a new object.
class ScriptGen {
 public:
  explicit ScriptGen(uint64_t seed) : state_(seed * 2654435761u + 1) {}

  // Bytes of a script for `ext` (one of the ten extensions, or "sub-nostop"
  // for SubSonic start lines without their stop lines), about `size` long.
  std::string make(std::string_view ext, size_t size);

 private:
  // A linear congruential step modulo 2^64, where unsigned overflow is intended. The top 31 bits
  // are returned because the low bits of such a generator repeat after short periods, which the
  // remainder in below() would show.
  uint32_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Gives 0 to n - 1; n must not be zero.
  uint32_t below(uint32_t n) { return next() % n; }
  std::string_view text();
  std::string_view name();
  void step();  // the next event's times

  uint64_t state_;
  int64_t start_ = 0, stop_ = 0;  // hundredths
  int index_ = 0;
  std::string out_;
};

namespace detail {
// Each word must begin with a lower-case letter, since text() capitalises the first one by
// arithmetic.
inline constexpr std::string_view kWords[] = {
    "the",    "you",   "what",    "this",   "is",      "not",    "here",    "now",     "come",   "look",
    "wait",   "where", "never",   "always", "tonight", "captain", "ship",   "sword",   "dragon", "power",
    "planet", "friend", "enemy",  "father", "protect", "believe", "promise", "listen", "hurry",  "strong",
    "alone",  "together", "nothing", "really", "please", "sorry",  "behind",  "village", "forest", "castle"};
inline constexpr std::string_view kNames[] = {"Goku", "Vegeta", "Bulma", "Krillin", "Piccolo", "Kagome", "Miroku"};
// make() picks from these with below(5), so that number must change with the list. The zeg and ssa
// headers define each style that the events can name.
inline constexpr std::string_view kStyles[] = {"Main", "Top", "Sign", "Song", "Narr"};

// Turns hundredths into h:mm:ss.cc: 366150 gives 1:01:01.50.
inline void hms(std::string& out, int64_t cs) {
  char b[32];
  const int64_t s = cs / 100;
  std::snprintf(b, sizeof b, "%d:%02d:%02d.%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60), static_cast<int>(cs % 100));
  out += b;
}
inline void num(std::string& out, int64_t v) { out += std::to_string(v); }
}  // namespace detail

// Joins 3 to 10 words into a sentence. The view points into a buffer that the next call on the
// same thread overwrites, so it must be appended before text() is called again.
inline std::string_view ScriptGen::text() {
  static thread_local std::string t;
  t.clear();
  const uint32_t n = 3 + below(8);
  for (uint32_t i = 0; i < n; ++i) {
    if (i) t.push_back(' ');
    t += detail::kWords[below(std::size(detail::kWords))];
  }
  t[0] = static_cast<char>(t[0] - 'a' + 'A');
  t += below(3) == 0 ? "!" : ".";
  return t;
}

inline std::string_view ScriptGen::name() { return detail::kNames[below(std::size(detail::kNames))]; }

inline void ScriptGen::step() {
  if (index_++ % 400 == 0) stop_ = 200;  // a new episode starts the clock again
  // The gap is 0 to 249 hundredths and the length 80 to 449, so within an episode stop_ is always
  // after start_ and events do not overlap. The first event of an episode starts between 2.00 and
  // 4.49 seconds.
  start_ = stop_ + below(250);
  stop_ = start_ + 80 + below(370);
}

// Writes the header, if the format has one here, then whole events until the size is reached, so
// the result can run over by part of an event.
inline std::string ScriptGen::make(std::string_view ext, size_t size) {
  using namespace detail;
  std::string& o = out_;
  o.clear();
  // The extra room takes the event that passes the size, which avoids a reallocation at the end.
  o.reserve(size + 4096);
  index_ = 0;
  stop_ = 0;
  // The literals in the ssa and sb parts spell out CR LF themselves and must agree with this
  // choice.
  const bool crlf = ext == "ssa" || ext == "sb";
  const char* nl = crlf ? "\r\n" : "\n";
  if (ext == "zeg") {
    for (int n = 0; n < 16; ++n) {
      o.push_back('C');
      num(o, n);
      o += " (";
      for (int k = 0; k < 3; ++k) {
        if (k) o.push_back(' ');
        num(o, below(256));
      }
      o += ")\n";
    }
    o += "F Arial Arial 24\nF Times Times 24\n";
    for (auto st : kStyles) ((o += "S ") += st) += " Arial 0 64 576 400 460 2 2 15 0 0 10 10 1.50 0\n";
  } else if (ext == "ssa") {
    o += "[Script Info]\r\nTitle: Generated\r\nScriptType: v4.00\r\nTimer: 100.0000\r\n\r\n[V4 Styles]\r\n"
         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, "
         "Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding\r\n"
         "Style: *Default,Arial,28,16777215,65535,65535,-2147483640,-1,0,1,2,2,2,30,30,20,0,0\r\n";
    for (auto st : kStyles)
      ((o += "Style: ") += st) += ",Times New Roman,24,65535,65535,65535,0,0,0,1,2,0,2,10,20,15,0,0\r\n";
    o += "\r\n[Events]\r\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
  }
  int64_t n = 0;
  while (o.size() < size) {
    step();
    ++n;
    if (ext == "tts" || ext == "tt") {
      hms(o, start_);
      o.push_back(',');
      // About one stop in twenty is written three seconds late while stop_ stays unchanged. As the
      // next gap is under 250 hundredths, the next event of the episode overlaps it: a stop of
      // 1000 is written 0:00:13.00, and the next start is 0:00:12.49 at the latest.
      hms(o, stop_ + (below(20) == 0 ? 300 : 0));
      o.push_back(',');
      if (ext == "tts") (o += name()) += ' ';
      o += text();
    } else if (ext == "pjs" || ext == "tim") {
      num(o, start_ / 10);
      o.push_back(',');
      num(o, stop_ / 10);
      ((o += ",\"") += text()) += '"';
    } else if (ext == "pan") {
      ((((o += "/d ") += std::to_string(start_ / 100)) += ' ') += std::to_string(start_ % 100)) += '\n';
      (o += text()) += '\n';
      (((o += "/d ") += std::to_string(stop_ / 100)) += ' ') += std::to_string(stop_ % 100);
    } else if (ext == "sb") {
      const int64_t s = start_ / 100, e = stop_ / 100;
      for (int64_t v : {n, int64_t{0}, int64_t{1}}) (o += std::to_string(v)) += nl;
      o += nl;
      // One number to a line: a start of 3725 seconds gives 1, 2 and 5.
      for (int64_t v : {s / 3600, s / 60 % 60, s % 60, e / 3600, e / 60 % 60, e % 60}) (o += std::to_string(v)) += nl;
      (o += text()) += nl;
      // The first line end below closes this optional second line of text, or leaves an empty line
      // in its place.
      if (below(2)) o += text();
      o += "\r\n\r\n\r\n";
    } else if (ext == "zeg") {
      ((o += "E ") += std::to_string(n % 400)) += ' ';
      hms(o, start_);
      o.push_back(' ');
      hms(o, stop_);
      ((((o += ' ') += kStyles[below(5)]) += ' ') += name()) += ' ';
      o += text();
    } else if (ext == "scr") {
      ((o += "/") += std::to_string(start_ / 10)) += '\n';
      (o += text()) += '\n';
      (o += "/") += std::to_string(stop_ / 10);
    } else if (ext == "ssa") {
      o += "Dialogue: Marked=0,";
      hms(o, start_);
      o.push_back(',');
      hms(o, stop_);
      ((((o += ',') += below(2) ? "*Default" : kStyles[below(5)]) += ',') += name()) += ",0000,0000,0000,,";
      o += text();
    } else if (ext == "sub" || ext == "sub-nostop") {
      char b[64];
      // The hundredths are padded to two digits, so 205 is written 2.05 and not 2.5.
      std::snprintf(b, sizeof b, "%lld %lld.%02lld ", static_cast<long long>(n), static_cast<long long>(start_ / 100),
                    static_cast<long long>(start_ % 100));
      o += b;
      if (below(20) == 0) o += "\\i\\";
      o += text();
      if (ext == "sub") {
        std::snprintf(b, sizeof b, "\n%lld %lld.%02lld", static_cast<long long>(n),
                      static_cast<long long>(stop_ / 100), static_cast<long long>(stop_ % 100));
        o += b;
      }
    }
    // The branches leave their last line open; this ends it.
    o += nl;
  }
  // Returns a copy, since o refers to the member out_.
  return o;
}

}  // namespace quorvex::bench
