// SubSonic (.sub) scripts: numbered start and stop lines,
//   12 10.50 text with \i\codes
//   12 13.00
// A start line becomes one event line; its stop time is the time of the next
// line that carries the same number. Backslash codes become brace groups; a
// sync code and a set code turn the line into a note, a "p" code and a text
// of nothing but codes turn it into a comment line. Stop lines write nothing.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr std::string_view kSyncNote = "\n# SYNC POINT - you may want a #PAUSE command here\n\n";
constexpr std::string_view kShiftOpen = "\n#SHIFT ";
constexpr std::string_view kShiftClose = "        # CHECK TO BE SURE\n\n";

// The number after the point counts hundredths, without carry into the
// seconds; the product is taken modulo 2^32 like the unsigned field it fills.
uint32_t hundredths_to_usec(int32_t hundredths) {
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(hundredths) * 10000));
}

// --- The look-ahead -------------------------------------------------------
//
// The stop time of a start line is taken from the first later line whose
// leading number is the start line's number. Since the reading position
// returns after every look-ahead, the answers for the whole file can be
// gathered by reading it before the conversion: each numbered line (number
// not 0) gets a slot, in file order, holding the stop time a look-ahead from
// it finds. The main loop meets the numbered lines in the same order.
struct StopIndex {
  std::vector<TimeValue> stop;  // by slot
  size_t next = 0;              // slot of the next numbered line
};

// The number a look-ahead reads from a line ("%d": blanks, a sign, digits),
// and where it ends; 0 when there is none. 0 is never looked for.
int32_t lead_number(std::string_view line, size_t& end) {
  const NumberScan number = scan_number(line);
  end = number.end;
  return number.digits ? saturate32(number.value) : 0;
}

// The stop time a look-ahead takes from a line numbered as it asks: its second
// word's seconds and hundredths, or zero time when that word has no ".".
TimeValue stop_offer(std::string_view line, size_t after_number) {
  const size_t b = skip_space(line, after_number);
  const size_t e = skip_word(line, b);
  const std::string_view word = line.substr(b, e - b);
  TimeValue t;
  const size_t dot = word.find('.');
  if (dot == std::string_view::npos) return t;
  t.sec = static_cast<uint32_t>(atol(word));
  t.usec = hundredths_to_usec(atol(word.substr(dot + 1)));
  return t;
}

// The most lines qfgets can hand over from the rest of the input: one per
// line end (CR LF is one), one per full piece, and a last line without an end.
size_t line_bound(InStream& in) {
  size_t ends = 0, bytes = 0;
  bool cr = false;  // the byte before this block was a CR
  for (std::string_view a = in.available(); !a.empty(); a = in.available()) {
    ends += static_cast<size_t>(std::count(a.begin(), a.end(), '\n'));
    if (cr && a.front() == '\n') --ends;
    for (size_t i = a.find('\r'); i != std::string_view::npos; i = a.find('\r', i + 1))
      if (i + 1 == a.size() || a[i + 1] != '\n') ++ends;
    cr = a.back() == '\r';
    bytes += a.size();
    in.consume(a.size());
  }
  return ends + bytes / kLineLimit + 1;
}

// Scripts list their numbers in order, or nearly: a stop line now and then
// comes after the next start line. An insertion sort is linear on such a
// list; the first entry that would move far hands the rest to std::sort.
void sort_nearly_sorted(std::vector<uint64_t>& v) {
  constexpr size_t kFar = 64;
  for (size_t i = 1; i < v.size(); ++i) {
    const uint64_t x = v[i];
    size_t j = i;
    for (; j > 0 && v[j - 1] > x; --j) {
      if (i - j == kFar) {
        v[j] = x;  // the list is whole again, in another order
        std::sort(v.begin(), v.end());
        return;
      }
      v[j] = v[j - 1];
    }
    v[j] = x;
  }
}

// Reads the input twice to its end: first the numbers, to find for each
// numbered line the later one whose stop time it takes, then those stop
// times. Every table is sized before it is filled, from a count of the lines
// or of the slots, so none grows (growing briefly holds a table twice); at
// its peak the index holds 12 bytes a line, 8 once it is built.
// Fails when the input cannot go back to `start` for the next reading.
bool build_index(InStream& in, int64_t start, StopIndex& index) {
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  const size_t lines = std::min<size_t>(line_bound(in), kNone);
  if (!in.seek(start)) return false;
  std::string tmp;

  std::vector<uint64_t> order;  // number << 32 | slot
  order.reserve(lines);
  size_t end = 0;
  while (qfgets(tmp, kLineLimit, in)) {
    const int32_t n = lead_number(tmp, end);
    if (n == 0) continue;  // never looked for
    if (order.size() == kNone) break;
    order.push_back(static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32 | order.size());
  }
  const size_t slots = order.size();
  // Scripts usually list their numbers in order: then nothing moves.
  sort_nearly_sorted(order);
  // Within one number the slots ascend: each line gives its stop time to
  // the one before it.
  std::vector<uint32_t> gives_to(slots, kNone);
  for (size_t i = 0; i + 1 < slots; ++i) {
    if ((order[i + 1] >> 32) == (order[i] >> 32))
      gives_to[static_cast<uint32_t>(order[i + 1])] = static_cast<uint32_t>(order[i]);
  }
  std::vector<uint64_t>().swap(order);
  if (!in.seek(start)) return false;

  index.stop.assign(slots, TimeValue{});
  size_t slot = 0;
  while (slot < slots && qfgets(tmp, kLineLimit, in)) {
    if (lead_number(tmp, end) == 0) continue;
    if (gives_to[slot] != kNone) index.stop[gives_to[slot]] = stop_offer(tmp, end);
    ++slot;
  }
  return in.seek(start);
}

// The stop time of the start line in `slot`, or zero time when no later line
// carries its number or that line's time has no ".".
TimeValue getstop(const StopIndex& index, size_t slot) {
  return slot < index.stop.size() ? index.stop[slot] : TimeValue{};
}

// --- Backslash codes ------------------------------------------------------

// The test for a text of nothing but brace groups reads the text left to
// right: at a "{" it passes over everything up to the first "}" after it and
// the white space after that. A "{" that no "}" follows ends the test with
// "no".
enum BraceState : uint8_t { kOutside = 0, kInside = 1, kNotOnly = 2 };

BraceState brace_step(BraceState s, char c) {
  if (s == kOutside) return is_space(c) ? kOutside : c == '{' ? kInside : kNotOnly;
  if (s == kInside) return c == '}' ? kOutside : kInside;
  return kNotOnly;
}

// For each position of the unconverted rest of a line: whether the test,
// reaching that position in state kOutside (bit 0) or kInside (bit 1), finds
// nothing but brace groups to the end of the line.
std::vector<uint8_t> brace_tails(std::string_view lin, size_t from) {
  std::vector<uint8_t> tail(lin.size() - from + 1);
  tail.back() = 1;  // at the end: only kOutside succeeds
  for (size_t i = lin.size(); i-- > from;) {
    uint8_t bits = 0;
    for (BraceState s : {kOutside, kInside}) {
      const BraceState t = brace_step(s, lin[i]);
      if (t != kNotOnly && (tail[i + 1 - from] >> t & 1)) bits |= static_cast<uint8_t>(1 << s);
    }
    tail[i - from] = bits;
  }
  return tail;
}

void move_left(std::string& lin, size_t to, size_t from, size_t count) {
  if (to != from && count != 0) std::memmove(lin.data() + to, lin.data() + from, count);
}

// Turns the codes of the text (beginning at `text`, first backslash at `bs`)
// into brace groups, in place. Returns true when the line is to be kept as a
// comment line, as far as it was converted: at a code starting with "p", or
// once the text holds nothing but brace groups.
//
// Each code is converted where it stands, the rest of the line moving left
// over the blanks removed after each "{"; the move is made once, at the end,
// so a line of many codes costs one pass: lin[text, w) is converted, the
// gap [w, r) is waste, lin[r, end) is as read.
bool convert_codes(std::string& lin, size_t text, size_t bs) {
  const size_t end = lin.size();
  size_t w = bs, r = bs;
  BraceState scan = kOutside;  // the brace test over lin[text, scanned)
  size_t scanned = text;
  std::vector<uint8_t> tail;  // brace_tails from tail_from on
  size_t tail_from = 0;
  bool comment = false;
  for (;;) {
    // lin[r] is the first backslash not yet converted.
    if (r + 1 < end && lin[r + 1] == 'p') {
      comment = true;
      break;
    }
    lin[w++] = '{';
    ++r;
    while (r < end && is_space(lin[r])) ++r;
    const size_t close = lin.find('\\', r);
    if (close == std::string::npos) break;  // an unpartnered "{"
    move_left(lin, w, r, close - r);
    w += close - r;
    lin[w++] = '}';
    r = close + 1;

    for (; scanned < w; ++scanned) scan = brace_step(scan, lin[scanned]);
    if (scan != kNotOnly) {
      if (tail.empty()) tail = brace_tails(lin, tail_from = r);
      if (tail[r - tail_from] >> scan & 1) {
        comment = true;
        break;
      }
    }

    const size_t next = lin.find('\\', r);
    if (next == std::string::npos) break;
    move_left(lin, w, r, next - r);
    w += next - r;
    r = next;
  }
  lin.erase(w, r - w);
  return comment;
}

// The shift note of a set code: the start time less the value written after
// "\set", in hundredths. Computed in 64 bits; within the 32-bit range the
// result is the same.
void shift_note(std::string& tline, const TimeValue& begin, std::string_view lin, size_t bs) {
  const int64_t current = static_cast<int64_t>(begin.sec) * 100 + begin.usec / 10000;
  const std::string_view from = lin.substr(std::min(bs + 4, lin.size()));
  int64_t value = static_cast<int64_t>(atol(from)) * 100;
  if (const size_t dot = from.find('.'); dot != std::string_view::npos) value += atol(from.substr(dot + 1));
  const int64_t shift = current - value;
  const uint64_t magnitude = shift < 0 ? 0 - static_cast<uint64_t>(shift) : static_cast<uint64_t>(shift);
  tline.assign(kShiftOpen);
  tline.push_back(shift < 0 ? '-' : '+');
  append_dec(tline, static_cast<int64_t>(magnitude / 100));
  tline.push_back('.');
  append_dec(tline, static_cast<int64_t>(magnitude % 100), 2);
  tline.append(kShiftClose);
}

}  // namespace

int16_t translate_SUB(InStream& in, Output& out) {
  // The look-ahead and the conversion read the input again from here: one
  // that cannot go back fails, rather than passing for an empty script.
  StopIndex index;
  if (!build_index(in, in.tell(), index)) return 1;

  std::string lin, tline;
  TimeText t1, t2;
  while (qfgets(lin, kLineLimit, in)) {
    tstrip(lin);
    const int32_t number = atoi(lin);
    if (number == 0) {
      makecomment(lin, out);
      continue;
    }
    const size_t slot = index.next++;

    // The time: seconds, directly followed by ".", then hundredths.
    const std::string_view line = lin;
    const size_t p = nextnonspc(line, 0);
    size_t q = p;
    while (q < line.size() && is_digit(line[q])) ++q;
    if (q == line.size() || line[q] != '.') {
      makecomment(lin, out);
      continue;
    }
    TimeValue begin;
    begin.sec = static_cast<uint32_t>(atol(line.substr(p)));
    begin.usec = hundredths_to_usec(atol(line.substr(q + 1)));
    const size_t text = nextnonspc(line, q);
    if (text == line.size()) continue;  // a stop line

    const size_t bs = line.find('\\', text);
    if (bs != std::string_view::npos) {
      // Codes converted later never bring a "sync" or "set" that this
      // first look would not find.
      const std::string_view after = line.substr(bs + 1);
      if (strpos("sync", after, true) >= 0) {
        out.put(kSyncNote);
        continue;
      }
      if (strpos("set", after, true) >= 0) {
        shift_note(tline, begin, line, bs);
        out.put(tline);
        continue;
      }
      if (convert_codes(lin, text, bs)) {
        makecomment(lin, out);
        continue;
      }
    }

    const TimeValue stop = getstop(index, slot);
    tline.assign(timetostr(begin, t1, 100));
    tline.push_back(' ');
    tline.append(timetostr(stop, t2, 100));
    tline.append(" D ");
    tline.append(std::string_view(lin).substr(text));
    tline.push_back('\n');
    out.put(tline);
  }
  return 0;
}

}  // namespace quorvex
