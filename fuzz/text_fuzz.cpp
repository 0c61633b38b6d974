// libFuzzer target for the line reader, the scanning routines and the number
// and clock formatters: each must give what its plain, byte-by-byte
// definition gives (written out here, next to it), for any input.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "util/bytes.h"
#include "output/clock.h"
#include "support/lines.h"
#include "support/plain.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"
#include "util/timevalue.h"
#include "support/stream.h"

using namespace quorvex;
using test_support::clock_text;
using test_support::strpos_plain;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// One byte at a time, looking one byte ahead after a CR; the line's text ends at
// its first NUL, the rest of the line is consumed all the same.
bool plain_qfgets(std::string& buf, int32_t limit, InStream& in) {
  std::string got;
  for (;;) {
    const int c = test_support::getc(in);
    if (c < 0) {
      if (got.empty()) return false;
      break;
    }
    if (c == '\r') {
      got.push_back('\n');
      if (test_support::peekc(in) == '\n') test_support::getc(in);
      break;
    }
    got.push_back(static_cast<char>(c));
    if (c == '\n' || static_cast<int32_t>(got.size()) >= std::max(limit, 1)) break;
  }
  buf.assign(got.c_str());
  return true;
}

std::string plain_tstrip(std::string_view s) {
  size_t b = 0, e = s.size();
  while (e > 0 && is_space(s[e - 1])) --e;
  while (b < e && is_space(s[b])) ++b;
  return std::string(s.substr(b, e - b));
}

std::string plain_stripspc(std::string_view s) {
  std::string r;
  for (char c : s)
    if (!is_space(c)) r.push_back(c);
  return r;
}

int sign_of(int v) { return (v > 0) - (v < 0); }

int plain_stricmp(std::string_view a, std::string_view b) {
  for (size_t i = 0;; ++i) {
    const int x = i < a.size() ? static_cast<unsigned char>(to_lower(a[i])) : 0;
    const int y = i < b.size() ? static_cast<unsigned char>(to_lower(b[i])) : 0;
    if (x != y || x == 0) return sign_of(x - y);
  }
}

std::string printed(const char* format, auto... values) {
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

int64_t take64(std::string_view& s) {
  uint64_t v = 0;
  for (int k = 0; k < 8 && !s.empty(); ++k) {
    v = v << 8 | static_cast<unsigned char>(s[0]);
    s.remove_prefix(1);
  }
  return static_cast<int64_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const int32_t limit = data[0] & 1 ? kLineLimit : 1 + data[0] % 31;
  const std::string_view body = all.substr(2);

  // The line reader, call by call, and where each call leaves the stream.
  {
    InStream a = InStream::from_memory(body);
    InStream b = InStream::from_memory(body);
    Report report;
    Lines lines(a, report, limit);
    std::string x = "before", y = "before";
    for (;;) {
      const bool got_x = test_support::qfgets(x, lines);
      const bool got_y = plain_qfgets(y, limit, b);
      if (got_x != got_y) fail("qfgets: lines end differently");
      if (!got_x) break;
      if (x != y) fail("qfgets: line text differs");
      if (a.tell() != b.tell()) fail("qfgets: stream positions differ");
    }
    if (x != y) fail("qfgets: the buffer changed at the end");
  }

  // The scanning routines see text without NUL bytes, as readers do.
  std::string text(body);
  std::replace(text.begin(), text.end(), '\0', '\x01');
  {
    std::string t = text;
    if (tstrip(t) != plain_tstrip(text) || tstrip(std::string_view(text)) != plain_tstrip(text))
      fail("tstrip differs");
    t = text;
    if (stripspc(t) != plain_stripspc(text)) fail("stripspc differs");
    const size_t step = 1 + text.size() / 64;
    for (size_t pos = 0; pos <= text.size(); pos += step) {
      size_t next = pos;  // byte by byte: the word, then the white space after it
      while (next < text.size() && !is_space(text[next])) ++next;
      while (next < text.size() && is_space(text[next])) ++next;
      if (nextnonspc(text, pos) != next) fail("nextnonspc differs");
      size_t word = pos, blank = pos;
      while (word < text.size() && !is_space(text[word])) ++word;
      while (blank < text.size() && is_space(text[blank])) ++blank;
      if (skip_word(text, pos) != word || skip_space(text, pos) != blank) fail("skip_word or skip_space differs");
    }
  }
  {
    const size_t split = std::min<size_t>(data[1] % 9, text.size());
    const std::string_view pattern = std::string_view(text).substr(0, split);
    const std::string_view hay = std::string_view(text).substr(split);
    for (bool caseblind : {false, true})
      if (strpos(pattern, hay, caseblind) != strpos_plain(pattern, hay, caseblind)) fail("strpos differs");
    if (iequals(pattern, hay) != (plain_stricmp(pattern, hay) == 0)) fail("iequals differs");
  }

  // Numbers: the C conversion saturates on overflow, as ours must. Every
  // start in the first bytes and in the last eight, where a word read
  // reaches past the end of the text.
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < std::min<size_t>(text.size(), 24); ++pos) starts.push_back(pos);
  for (size_t pos = text.size() > 24 + 8 ? text.size() - 8 : 24; pos <= text.size(); ++pos) starts.push_back(pos);
  for (const size_t pos : starts) {
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    const long long want = std::strtoll(start, &end, 10);
    const NumberScan n = scan_number(text, pos);
    if (n.value != want || n.end != (end == start ? pos : pos + static_cast<size_t>(end - start)) ||
        n.digits != (end != start))
      fail("scan_number differs from strtoll");
    const std::string_view rest = std::string_view(text).substr(pos);
    if (atoi(rest) != saturate32(want) || atol(rest) != saturate32(want)) fail("atoi or atol differs");
  }

  // copy_bytes is memcpy, for every length and every offset into a buffer.
  {
    const size_t n = std::min<size_t>(body.size(), data[1] % 40);
    std::string dst(n + 16, '\x7f'), want = dst;
    const size_t at = data[0] % 8;
    std::memcpy(want.data() + at, body.data(), n);
    if (copy_bytes(dst.data() + at, body.data(), n) != dst.data() + at + n || dst != want) fail("copy_bytes differs from memcpy");
  }

  // Formatters, on values taken from the input bytes.
  std::string_view raw = body;
  const int64_t v = take64(raw), w = take64(raw), u = take64(raw), z = take64(raw);
  const int width = data[1] % 24;
  std::string out = "x";
  append_dec(out, v, width);
  if (out != std::string("x") + printed("%0*" PRId64, width, v)) fail("append_dec differs from printf");
  // The clock fields as the readers give them: hours of any size, the rest
  // of either sign and mostly small.
  const int64_t m = w % 200, s = u % 200, f = z % 1000;
  char clock[kClockText];
  const std::string fields(clock, put_clock(clock, v / 4, m, s, f));
  if (fields != printed("%" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64, v / 4, m, s, f))
    fail("put_clock differs from printf");
  if (clock_text(Clock::of_tenths(v)) != printed("%" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64, v / 36000,
                                            (v / 600) % 60, (v / 10) % 60, (v % 10) * 10))
    fail("Clock of tenths differs from printf");
  if (clock_text(Clock::of_fields(v / 4, m, s, f)) != std::string(clock, put_clock(clock, v / 4, m, s, f)))
    fail("Clock of fields differs from put_clock");
  const TimeValue tv{static_cast<uint32_t>(w), static_cast<uint32_t>(u)};
  TimeText tt;
  if (clock_text(Clock::of_time(tv)) != timetostr(tv, tt, 100)) fail("Clock of a time value differs from timetostr");
  return 0;
}
