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
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/host.h"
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


// What the main loop reads from a trimmed line.
enum class LineKind : uint8_t { kComment, kStop, kStart };
struct LineShape {
  LineKind kind = LineKind::kComment;
  int32_t number = 0;  // 0: none
  TimeValue begin;     // start lines
  size_t text = 0;     // start lines: where the text begins
};

LineShape read_shape(std::string_view line) {
  LineShape s;
  const NumberScan number = scan_number(line);
  s.number = saturate32(number.value);
  if (s.number == 0) return s;
  // The time: seconds, directly followed by ".", then hundredths. The
  // number is part of the first word, so the word goes on from its end.
  const size_t p = nextnonspc(line, number.end);
  if (p < line.size() && (line[p] == '+' || line[p] == '-')) return s;
  const NumberScan seconds = scan_number(line, p);
  const size_t q = seconds.end;
  if (q == line.size() || line[q] != '.') return s;
  s.text = nextnonspc(line, q);
  if (s.text == line.size()) {
    s.kind = LineKind::kStop;
    return s;
  }
  s.kind = LineKind::kStart;
  s.begin.sec = static_cast<uint32_t>(saturate32(seconds.value));
  s.begin.usec = hundredths_to_usec(saturate32(scan_number(line, q + 1).value));
  return s;
}

// --- The look-ahead -------------------------------------------------------
//
// The stop time of a start line is taken from the first later line whose
// leading number is the start line's number. Since the reading position
// returns after every look-ahead, the answers for the whole file can be
// gathered by reading it before the conversion, into one slot per numbered
// line (number not 0), in file order; the main loop meets those lines in the
// same order.

// A table that grows a block at a time and never moves what it holds, so
// that growing never holds it twice. Past its first 2 MiB it takes its room
// a chunk of 2 MiB at a time, aligned and, where the system has them, advised
// into one huge page: a big script's index then costs a few page faults
// instead of one per 4 KiB, while a smaller script's stays as small as it is.
template <typename T>
class BlockTable {
 public:
  size_t size() const { return size_; }
  T& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  void push_back(const T& v) {
    if (size_ == blocks_.size() << kShift) add_block();
    (*this)[size_++] = v;
  }
  // Room for entry i in place of the one there, entries [i, size) moving up.
  void open(size_t i) {
    push_back(T{});
    for (size_t j = size_ - 1; j > i; --j) (*this)[j] = (*this)[j - 1];
  }
  void release() {
    std::vector<T*>().swap(blocks_);
    std::vector<std::unique_ptr<T[]>>().swap(small_);
    std::vector<std::unique_ptr<T, ChunkFree>>().swap(chunks_);
    size_ = 0;
    left_ = 0;
  }

 private:
  static constexpr size_t kShift = 12, kBlock = size_t{1} << kShift, kMask = kBlock - 1;
  static constexpr size_t kChunkBytes = size_t{1} << 21;
  static constexpr size_t kChunkBlocks = kChunkBytes / (kBlock * sizeof(T));
  // Plain blocks up to a chunk's worth: a large page is filled in whole when
  // first touched, which only a table already that large repays.
  static constexpr size_t kSmallBlocks = kChunkBlocks;
  static_assert(kChunkBlocks >= 1 && kChunkBytes % (kBlock * sizeof(T)) == 0);
  struct ChunkFree {
    void operator()(T* p) const { ::operator delete(p, std::align_val_t{kChunkBytes}); }
  };

  [[gnu::noinline]] void add_block() {
    if (blocks_.size() < kSmallBlocks) {
      small_.push_back(std::make_unique<T[]>(kBlock));
      blocks_.push_back(small_.back().get());
      return;
    }
    if (left_ == 0) {
      void* chunk = ::operator new(kChunkBytes, std::align_val_t{kChunkBytes});
      host::advise_large_pages(chunk, kChunkBytes);
      chunks_.emplace_back(static_cast<T*>(chunk));
      left_ = kChunkBlocks;
    }
    blocks_.push_back(chunks_.back().get() + (kChunkBlocks - left_) * kBlock);
    --left_;
  }

  std::vector<T*> blocks_;
  std::vector<std::unique_ptr<T[]>> small_;             // the first blocks
  std::vector<std::unique_ptr<T, ChunkFree>> chunks_;   // the room of the later ones
  size_t left_ = 0;                                     // blocks not yet handed out of the last chunk
  size_t size_ = 0;
};

struct StopIndex {
  BlockTable<TimeValue> stop;  // by slot
  // By line, a bit each: lines the look-ahead found to be stop lines in the
  // main loop's reading too, which the main loop then passes over unread.
  // Empty when the general index was built.
  BlockTable<uint64_t> stop_lines;

  void mark_stop_line(size_t line) { stop_lines[line >> 6] |= uint64_t{1} << (line & 63); }
  bool is_stop_line(size_t line) const {
    return (line >> 6) < stop_lines.size() && (stop_lines[line >> 6] >> (line & 63) & 1) != 0;
  }
};

// The stop time a look-ahead takes from a line numbered as it asks: its second
// word's seconds and hundredths, or zero time when that word has no ".".
// `stop_line` tells whether read_shape takes the trimmed line for a stop line,
// as far as the scans made here show it (else false): where the first word
// ends at its number, both read the second word alike.
TimeValue stop_offer(std::string_view line, size_t after_number, bool& stop_line) {
  const size_t b = skip_space(line, after_number);
  TimeValue t;
  stop_line = false;
  // The word's seconds end at its first "." when it has the usual shape.
  const NumberScan seconds = scan_number(line, b);
  size_t dot = seconds.end;
  if (dot == line.size() || line[dot] != '.') {
    dot = line.substr(0, skip_word(line, b)).find('.', b);
    if (dot == std::string_view::npos) return t;
  } else {
    stop_line = is_space(line[after_number]) && line[b] != '+' && line[b] != '-';
  }
  t.sec = static_cast<uint32_t>(saturate32(seconds.value));
  // The hundredths end within the word: at its end white space stops them.
  size_t rest = dot + 1;  // the word goes on from here
  if (rest < line.size() && !is_space(line[rest])) {
    const NumberScan hundredths = scan_number(line, rest);
    t.usec = hundredths_to_usec(saturate32(hundredths.value));
    rest = hundredths.end;
  }
  stop_line = stop_line && (rest == line.size() || nextnonspc(line, rest) == line.size());
  return t;
}

// The number a look-ahead reads from a line ("%d": blanks, a sign, digits),
// and where it ends; 0 when there is none. 0 is never looked for.
int32_t lead_number(std::string_view line, size_t& end) {
  const NumberScan number = scan_number(line);
  end = number.end;
  return number.digits ? saturate32(number.value) : 0;
}

// In order: scripts number their subtitles upwards, and a stop line follows
// its start line closely. One reading then suffices: the latest line of each
// number, still waiting for a later one, is kept in a list ordered by number,
// in which a line finds its number among the last few entries (or above all
// of them); each waiting line's slot holds its number until a stop time
// replaces it. At most 12 bytes a line. Returns false as soon as a line's
// number lies further back in the list: such a script takes the general
// index.
constexpr size_t kNear = 64;
constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();

bool index_in_order(InStream& in, StopIndex& index) {
  BlockTable<uint32_t> waiting;  // slots, their numbers ascending
  const auto number_at = [&](size_t i) { return static_cast<int32_t>(index.stop[waiting[i]].sec); };
  std::string tmp;
  size_t line_no = 0;  // lines read, numbered or not
  size_t end = 0;
  for (std::string_view raw; qfgets_view(raw, tmp, kLineLimit, in); ++line_no) {
    if ((line_no & 63) == 0) index.stop_lines.push_back(0);
    // Untrimmed: the scans pass over blanks at the front, and blanks at the
    // end stop a word as the end of the line does.
    const std::string_view line = raw;
    const int32_t n = lead_number(line, end);
    if (n == 0) continue;  // never looked for
    if (index.stop.size() == kNoSlot) break;
    const auto slot = static_cast<uint32_t>(index.stop.size());
    index.stop.push_back(TimeValue{static_cast<uint32_t>(n), 0});
    // Where the number stands among the waiting: before entry i.
    size_t i = waiting.size();
    if (i != 0 && n <= number_at(i - 1)) {
      const size_t near = i > kNear ? i - kNear : 0;
      while (i > near && n <= number_at(i - 1)) --i;
      if (i == near && near != 0 && n <= number_at(near - 1)) return false;
      if (number_at(i) == n) {  // the line it gives its stop time to
        bool stop_line = false;
        index.stop[waiting[i]] = stop_offer(line, end, stop_line);
        if (stop_line) index.mark_stop_line(line_no);
        waiting[i] = slot;
        continue;
      }
    }
    if (i == waiting.size()) {
      waiting.push_back(slot);
    } else {
      waiting.open(i);
      waiting[i] = slot;
    }
  }
  for (size_t i = 0; i < waiting.size(); ++i) index.stop[waiting[i]] = TimeValue{};
  return true;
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

// The general index, for any order of numbers: a slot for every numbered
// line. Reads the input twice more to its end: first the numbers, to find
// for each numbered line the later one whose stop time it takes, then those
// stop times. Every table is sized before it is filled, from a count of the
// lines or of the slots, so none grows (growing briefly holds a table
// twice); at its peak the index holds 12 bytes a line, 8 once it is built.
bool index_any_order(InStream& in, int64_t start, StopIndex& index) {
  const size_t lines = std::min<size_t>(line_bound(in), kNoSlot);
  if (!in.seek(start)) return false;
  std::string tmp;

  std::vector<uint64_t> order;  // number << 32 | slot
  order.reserve(lines);
  for (std::string_view raw; qfgets_view(raw, tmp, kLineLimit, in);) {
    size_t end = 0;
    const int32_t n = lead_number(tstrip(raw), end);
    if (n == 0) continue;  // never looked for
    if (order.size() == kNoSlot) break;
    order.push_back(static_cast<uint64_t>(static_cast<uint32_t>(n)) << 32 | order.size());
  }
  const size_t slots = order.size();
  // Scripts usually list their numbers in order: then nothing moves.
  sort_nearly_sorted(order);
  // Within one number the slots ascend: each line gives its stop time to
  // the one before it.
  std::vector<uint32_t> gives_to(slots, kNoSlot);
  for (size_t i = 0; i + 1 < slots; ++i) {
    if ((order[i + 1] >> 32) == (order[i] >> 32))
      gives_to[static_cast<uint32_t>(order[i + 1])] = static_cast<uint32_t>(order[i]);
  }
  std::vector<uint64_t>().swap(order);
  if (!in.seek(start)) return false;

  for (size_t i = 0; i < slots; ++i) index.stop.push_back(TimeValue{});
  size_t slot = 0;
  for (std::string_view raw; slot < slots && qfgets_view(raw, tmp, kLineLimit, in);) {
    const std::string_view line = tstrip(raw);
    size_t end = 0;
    if (lead_number(line, end) == 0) continue;
    bool stop_line = false;
    if (gives_to[slot] != kNoSlot) index.stop[gives_to[slot]] = stop_offer(line, end, stop_line);
    ++slot;
  }
  return true;
}

// Builds the index from `start` to the end of the input and goes back there.
// Fails when the input cannot go back.
bool build_index(InStream& in, int64_t start, StopIndex& index) {
  if (index_in_order(in, index)) return in.seek(start);
  index.stop.release();  // before the general index takes its room
  index.stop_lines.release();
  if (!in.seek(start) || !index_any_order(in, start, index)) return false;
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
// nothing but brace groups to the end of the line. `tail` is kept from line
// to line, so that its room is taken once.
void brace_tails(std::string_view lin, size_t from, std::vector<uint8_t>& tail) {
  tail.assign(lin.size() - from + 1, 0);
  tail.back() = 1;  // at the end: only kOutside succeeds
  for (size_t i = lin.size(); i-- > from;) {
    uint8_t bits = 0;
    for (BraceState s : {kOutside, kInside}) {
      const BraceState t = brace_step(s, lin[i]);
      if (t != kNotOnly && (tail[i + 1 - from] >> t & 1)) bits |= static_cast<uint8_t>(1 << s);
    }
    tail[i - from] = bits;
  }
}

// The same answer as brace_tails gives for one position, read on from there:
// 1 or 0, or -1 when it lies more than kLook bytes ahead. Most texts show a
// letter right after their codes, so the table is rarely needed; at most
// kLook bytes a code keep a line of many codes linear.
int brace_ahead(std::string_view lin, size_t from, BraceState s) {
  constexpr size_t kLook = 64;
  const size_t stop = std::min(lin.size(), from + kLook);
  for (size_t i = from; i < stop; ++i) {
    s = brace_step(s, lin[i]);
    if (s == kNotOnly) return 0;
  }
  if (stop < lin.size()) return -1;
  return s == kOutside ? 1 : 0;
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
bool convert_codes(std::string& lin, size_t text, size_t bs, std::vector<uint8_t>& tail) {
  const size_t end = lin.size();
  size_t w = bs, r = bs;
  BraceState scan = kOutside;  // the brace test over lin[text, scanned)
  size_t scanned = text;
  bool have_tail = false;  // tail holds brace_tails from tail_from on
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
      int only = have_tail ? tail[r - tail_from] >> scan & 1 : brace_ahead(lin, r, scan);
      if (only < 0) {
        brace_tails(lin, tail_from = r, tail);
        have_tail = true;
        only = tail[0] >> scan & 1;
      }
      if (only != 0) {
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

  std::string lin, tmp, tline;
  std::vector<uint8_t> tails;  // convert_codes' room
  TimeText t1, t2;
  size_t numbered = 0;  // lines so far with a number: the next slot
  size_t line_no = 0;
  for (std::string_view raw; qfgets_view(raw, tmp, kLineLimit, in); ++line_no) {
    if (index.is_stop_line(line_no)) {
      ++numbered;
      continue;  // writes nothing
    }
    // Copied into lin only when the codes edit it.
    std::string_view line = tstrip(raw);
    const LineShape s = read_shape(line);
    if (s.number != 0) ++numbered;
    if (s.kind != LineKind::kStart) {
      if (s.kind == LineKind::kComment) makecomment(line, out);
      continue;  // a stop line writes nothing
    }

    const size_t bs = line.find('\\', s.text);
    if (bs != std::string_view::npos) {
      // Codes converted later never bring a "sync" or "set" that this
      // first look would not find.
      const std::string_view after = line.substr(bs + 1);
      if (strpos("sync", after, true) >= 0) {
        out.put(kSyncNote);
        continue;
      }
      if (strpos("set", after, true) >= 0) {
        shift_note(tline, s.begin, line, bs);
        out.put(tline);
        continue;
      }
      lin.assign(line);
      const bool comment = convert_codes(lin, s.text, bs, tails);
      line = lin;
      if (comment) {
        makecomment(line, out);
        continue;
      }
    }

    const TimeValue stop = getstop(index, numbered - 1);
    // The event line is built in the output's room. Each time text is
    // copied with its whole TimeText, a fixed size, and the room allows for
    // that.
    const std::string_view text = line.substr(s.text);
    char* const t = out.room(2 * sizeof(TimeText::data) + 4 + text.size());
    const size_t begin_size = timetostr(s.begin, t1, 100).size();
    const size_t stop_size = timetostr(stop, t2, 100).size();
    std::memcpy(t, t1.data, sizeof t1.data);
    char* p = t + begin_size;
    *p++ = ' ';
    std::memcpy(p, t2.data, sizeof t2.data);
    p += stop_size;
    std::memcpy(p, " D ", 3);
    p += 3;
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\n';
    out.commit(static_cast<size_t>(p - t));
  }
  return 0;
}

}  // namespace quorvex
