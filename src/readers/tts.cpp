// TurboTitle (.tts) and Old TurboTitle (.tt) scripts:
//   start,stop,text
// with times as H:MM:SS.FF. A TurboTitle text starts with one word of its
// own, which goes into braces; an Old TurboTitle text has none.
//
// A stop time may run past the next event's start, so every converted line
// is held back by one line: when the next event starts before the held
// event's stop, the held stop is cut to that start before it is written.
// Comment lines are written at once, so they overtake the held line.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr int64_t kRes = 100;  // hundredths

// Two ten-character times and their comma.
constexpr size_t kShortestBare = 21;

// Where a time that strtotime accepted, starting with its first digit at
// `b`, ends: the fields and their three separators, then the fraction's
// blanks, sign and digits. Cut at `limit`, the end of the field the time was
// typed in.
size_t time_end(std::string_view s, size_t b, size_t limit) {
  size_t i = b;
  for (int field = 0; field < 3 && i < s.size(); ++field) {
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i < s.size()) ++i;  // the separator, whatever it is
  }
  i = skip_space(s, i);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i < limit ? i : limit;
}

// The stop-time text inside a held line, so that a correction replaces
// exactly what was typed there, whatever its width.
struct Span {
  size_t pos = 0;
  size_t len = 0;  // 0: nothing to correct (a blank line, no stop field)
};

}  // namespace

int16_t translate_TTS(InStream& in, Output& out) {
  std::string lin, tline, held;
  bool holding = false;
  Span held_stop;
  TimeValue last_stop;  // stop of the last line converted with its text part
  TimeValue start, stop;
  TimeText tmp;
  int16_t bad = 0;

  while (qfgets(lin, kLineLimit, in)) {
    tstrip(lin);
    tline.clear();
    Span stop_span;

    if (!lin.empty()) {
      if (!is_digit(lin[0])) {
        makecomment(lin, out);
        continue;
      }

      // The two time fields, each copied as typed. A line that ends inside
      // one is bad when short, and otherwise kept whole without a text part.
      size_t pos = 0;
      bool bare = false, refused = false;
      for (int field = 0; field < 2; ++field) {
        TimeValue& tv = field == 0 ? start : stop;
        if (strtotime(std::string_view(lin).substr(pos), tv, kRes) != 0) {
          refused = true;
          break;
        }
        const size_t comma = lin.find(',', pos);
        const size_t end = comma == std::string::npos ? lin.size() : comma;
        if (field == 1) {
          size_t b = pos;
          while (b < end && is_space(lin[b])) ++b;
          stop_span = {tline.size() + (b - pos), time_end(lin, b, end) - b};
        }
        tline.append(lin, pos, end - pos);
        if (comma == std::string::npos) {
          if (lin.size() < kShortestBare) refused = true;
          else bare = true;
          break;
        }
        tline.push_back(' ');
        pos = comma + 1;
      }

      if (refused) {
        if (bad < INT16_MAX) ++bad;
        makecomment(lin, out);
        continue;
      }

      // A line without a text part is passed on as it is: it corrects
      // nothing and leaves the remembered stop alone.
      if (!bare) {
        if (holding && held_stop.len != 0 && cmptime(start, last_stop) < 0) {
          held.replace(held_stop.pos, held_stop.len, timetostr(start, tmp, kRes));
        }

        tline.push_back('{');
        if (fmt == 0) {
          const size_t word = skip_space(lin, pos);
          pos = skip_word(lin, word);
          tline.append(lin, word, pos - word);
          tline.push_back('}');
        } else {
          tline += "} ";
        }
        tline.append(lin, pos, std::string::npos);
        last_stop = stop;
      }
    }

    if (holding) out.put(held);
    tline.push_back('\n');
    std::swap(held, tline);
    held_stop = stop_span;
    holding = true;
  }

  if (holding) out.put(held);
  return bad;
}

}  // namespace quorvex
