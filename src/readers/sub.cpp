// SubSonic (.sub) scripts: numbered start and stop lines,
//   12 10.50 text with \i\codes
//   12 13.00
// A start line becomes one event line; its stop time is the time of the next
// line that carries the same number. Backslash codes become brace groups; a
// sync code and a set code turn the line into a note, a "p" code and a text
// of nothing but codes turn it into a comment line. Stop lines write nothing.
//
// A file is converted in one reading while each stop line follows its start
// line closely (it is then found in the input buffer, or the output waits a
// few lines for it); past that, and for input that holds its output to the
// end, the conversion goes on with an index of the stop times built by
// reading the rest of the input ahead.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "readers/readers.h"
#include "output/lines.h"
#include "output/output.h"
#include "util/bytemask.h"
#include "util/host.h"
#include "util/instream.h"
#include "util/lines.h"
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
  int32_t number = 0;     // 0: none
  TimeValue begin;        // start lines
  size_t text = 0;        // start lines: where the text begins
  size_t number_end = 0;  // the usual shape only: where the number ends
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

// Most lines have the usual shape, "12 10.50 text" or "12 13.00": one blank
// after the number, digits on both sides of the ".", and one blank before a
// text; numbers of at most nine digits. read_shape reads such a line as this
// does, and so do the scans of the look-ahead (lead_number and stop_offer:
// the time is the stop time the line offers, for a stop line too). Any other
// line returns false.
struct Digits {
  uint32_t value;
  size_t end;  // `pos` when there are none, or more than nine
};
[[gnu::always_inline]] inline Digits digits_at(std::string_view line, size_t pos) {
  const size_t n = line.size();
  if (n - pos >= 8) {  // up to seven digits in one word
    const uint64_t w = detail::load8(line.data() + pos);
    if (const uint64_t stops = detail::nondigits(w); stops != 0) {
      const int k = std::countr_zero(stops) / 8;
      if (k == 0) return {0, pos};
      return {detail::digits8((w & (0x0F * detail::kOnes)) << (64 - 8 * k)), pos + static_cast<size_t>(k)};
    }
  }
  const size_t stop = std::min(n, pos + 10);
  uint32_t v = 0;
  size_t i = pos;
  for (; i < stop && is_digit(line[i]); ++i) v = v * 10 + static_cast<uint32_t>(line[i] - '0');
  return i - pos > 9 ? Digits{0, pos} : Digits{v, i};
}

// The time of the usual shape at `pos`: seconds, ".", hundredths (mostly two
// digits). Returns the end, or `pos` when the text there has another shape.
[[gnu::always_inline]] inline size_t usual_time(std::string_view line, size_t pos, TimeValue& time) {
  const size_t n = line.size();
  const Digits seconds = digits_at(line, pos);
  const size_t b = seconds.end;
  if (b == pos || b + 1 >= n || line[b] != '.') return pos;
  uint32_t hundredths = 0;
  size_t c = b + 1;
  if (c + 2 <= n && is_digit(line[c]) && is_digit(line[c + 1]) && (c + 2 == n || !is_digit(line[c + 2]))) {
    hundredths = static_cast<uint32_t>(line[c] - '0') * 10 + static_cast<uint32_t>(line[c + 1] - '0');
    c += 2;
  } else {
    const Digits h = digits_at(line, c);
    if (h.end == c) return pos;
    hundredths = h.value;
    c = h.end;
  }
  time.sec = seconds.value;
  time.usec = hundredths_to_usec(static_cast<int32_t>(hundredths));
  return c;
}

[[gnu::always_inline]] inline bool usual_shape(std::string_view line, LineShape& s) {
  const size_t n = line.size();
  const Digits number = digits_at(line, 0);
  const size_t a = number.end;
  if (a == 0 || a + 1 >= n || line[a] != ' ') return false;
  const size_t c = usual_time(line, a + 1, s.begin);
  if (c == a + 1) return false;
  s.number = static_cast<int32_t>(number.value);
  s.number_end = a;
  if (c == n) {
    s.kind = LineKind::kStop;
  } else {
    if (line[c] != ' ' || is_space(line[c + 1])) return false;  // a trimmed line goes on past a blank
    s.kind = LineKind::kStart;
    s.text = c + 1;
  }
  return s.number != 0;
}

// A start line of the usual shape without codes, whole at the front of
// `avail` as qfgets_view would hand it over and left alone by tstrip, read in
// one pass over its bytes: the line end and the first backslash are looked
// for together, sixteen bytes at a time. Returns the line's length with its
// line end, and the line in `line`; 0 for any other line.
inline size_t usual_start_line(std::string_view avail, LineShape& s, std::string_view& line) {
  const size_t n = avail.size();
  if (n < 8 || !is_digit(avail[0])) return 0;
  const Digits number = digits_at(avail, 0);
  const size_t a = number.end;
  if (a == 0 || a + 1 >= n || avail[a] != ' ' || number.value == 0) return 0;
  const size_t c = usual_time(avail, a + 1, s.begin);
  if (c == a + 1 || c + 1 >= n || avail[c] != ' ' || is_space(avail[c + 1])) return 0;
  const char* const p = avail.data();
  const size_t limit = std::min(n, static_cast<size_t>(kLineLimit));
  const auto stops = [](char ch) { return detail::is_stop(ch) || ch == '\\'; };
  size_t i = c + 1;
  for (; i + kMaskBytes <= limit; i += kMaskBytes) {
    for (uint32_t mask = at_most_mask(p + i, '\r') | equal_mask(p + i, '\\'); mask != 0; mask &= mask - 1) {
      if (const size_t k = i + static_cast<size_t>(std::countr_zero(mask)); stops(p[k])) {
        i = k;
        goto found;
      }
    }
  }
  while (i < limit && !stops(p[i])) ++i;
found:
  if (i == limit || p[i] == '\\' || p[i] == '\0' || i + 1 >= n || is_space(p[i - 1])) return 0;
  s.kind = LineKind::kStart;
  s.number = static_cast<int32_t>(number.value);
  s.number_end = a;
  s.text = c + 1;
  line = avail.substr(0, i);
  return i + 1 + (p[i] == '\r' && p[i + 1] == '\n' ? 1 : 0);
}

// --- The look-ahead -------------------------------------------------------
//
// The stop time of a start line is taken from the first later line whose
// leading number is the start line's number. Most often that line is among
// the next few, still in the input buffer (look_ahead). Else, since the
// reading position returns after every look-ahead, the answers for the rest
// of the file can be gathered by reading it before the conversion, into one
// slot per numbered line (number not 0), in file order; the main loop meets
// those lines in the same order.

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
  if (!line.empty() && is_digit(line[0])) {  // the usual first word
    if (const Digits d = digits_at(line, 0); d.end != 0) {
      end = d.end;
      return static_cast<int32_t>(d.value);
    }
  }
  const NumberScan number = scan_number(line);
  end = number.end;
  return number.digits ? saturate32(number.value) : 0;
}

// Where a stop line follows its start line within a few lines, the stop time
// is read from the input's buffer at once, and the start line converts on
// its own. `rest` holds the bytes after the start line; only lines that lie
// whole in it are read, as qfgets_view would hand them over. When the line
// found is one the main loop would take for a stop line, it need not be read
// again: it lies `at` bytes on and is `pass` bytes long.
struct Ahead {
  bool found = false;
  TimeValue stop;
  size_t at = 0;
  size_t pass = 0;
};
constexpr int kAheadLines = 8;

// Whether the first n bytes of two texts, each at least n long, are alike;
// n is at most ten, and mostly one word of each decides.
inline bool same_start(std::string_view x, std::string_view y, size_t n) {
  if (n <= 8 && x.size() >= 8 && y.size() >= 8) {
    const uint64_t mask = n == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    return ((detail::load8(x.data()) ^ detail::load8(y.data())) & mask) == 0;
  }
  return x.compare(0, n, y.substr(0, n)) == 0;
}

// Leading digits, up to ten.
inline size_t digit_run(std::string_view line) {
  if (line.size() >= 8) {
    if (const uint64_t stops = detail::nondigits(detail::load8(line.data())); stops != 0)
      return static_cast<size_t>(std::countr_zero(stops) / 8);
  }
  size_t i = 0;
  while (i < line.size() && i < 10 && is_digit(line[i])) ++i;
  return i;
}

Ahead look_ahead(std::string_view rest, std::string_view start, const LineShape& shape) {
  Ahead r;
  const int32_t number = shape.number;
  const size_t a = shape.number_end;  // 0 unless the start line has the usual shape
  // Numbers of up to nine digits without a leading zero are the same when
  // typed the same.
  const bool plain = a != 0 && start[0] != '0';
  size_t at = 0;
  for (int k = 0; k < kAheadLines; ++k) {
    const std::string_view from = rest.substr(at);
    // Most often: the stop line, its number typed as the start line's, in
    // the usual shape, its line end not the buffer's last byte (which
    // qfgets_view would not take as a whole line).
    if (a != 0 && from.size() > a + 1 && same_start(from, start, a + 1)) {
      const size_t c = usual_time(from, a + 1, r.stop);
      if (c != a + 1 && c + 1 < from.size() && (from[c] == '\n' || from[c] == '\r')) {
        r.found = true;
        r.at = at;
        r.pass = c + 1 + (from[c] == '\r' && from[c + 1] == '\n' ? 1 : 0);
        return r;
      }
      r.stop = TimeValue{};
    }
    const size_t n = std::min(from.size(), static_cast<size_t>(kLineLimit));
    const size_t i = detail::find_stop(from.data(), n);
    if (i == n || from[i] == '\0' || i + 1 >= from.size()) break;  // not whole here
    const size_t len = i + 1 + (from[i] == '\r' && from[i + 1] == '\n' ? 1 : 0);
    const std::string_view line = tstrip(from.substr(0, i));
    if (plain && !line.empty() && line[0] >= '1' && line[0] <= '9') {
      const size_t digits = digit_run(line);
      if (digits <= 9 && (digits != a || !same_start(line, start, a))) {
        at += len;
        continue;  // another number
      }
    }
    LineShape s;
    bool stop_line = false;
    if (usual_shape(line, s)) {
      if (s.number == number) {
        r.stop = s.begin;
        stop_line = s.kind == LineKind::kStop;
        r.found = true;
      }
    } else {
      size_t end = 0;
      if (lead_number(line, end) == number) {
        r.stop = stop_offer(line, end, stop_line);
        r.found = true;
      }
    }
    if (r.found) {
      if (stop_line) {
        r.at = at;
        r.pass = len;
      }
      return r;
    }
    at += len;
  }
  return r;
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
    int32_t n = 0;
    if (const Digits d = digits_at(line, 0); d.end != 0) {  // the usual first word, read here
      n = static_cast<int32_t>(d.value);
      end = d.end;
    } else {
      n = lead_number(line, end);
    }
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

// --- The line conversion -------------------------------------------------

// What a start line becomes: an event line with `text`, a comment line of
// `text`, or a note (`text` is the whole note).
struct Converted {
  enum Kind : uint8_t { kEvent, kComment, kNote } kind;
  std::string_view text;
};

// Room the code conversion keeps from line to line.
struct CodeRoom {
  std::string lin, tline;
  std::vector<uint8_t> tails;  // convert_codes' room
};

// Whether "sync" occurs in the text, else whether "set" does, in any letter
// case: what two case-blind searches tell, in one pass.
enum class Word : uint8_t { kNone, kSet, kSync };
Word sync_or_set(std::string_view text) {
  const auto is = [](char c, char lower) { return (c | 0x20) == lower; };  // exact for letters
  bool set = false;
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    if (!is(text[i], 's')) continue;
    if (i + 4 <= text.size() && is(text[i + 1], 'y') && is(text[i + 2], 'n') && is(text[i + 3], 'c')) return Word::kSync;
    set = set || (is(text[i + 1], 'e') && is(text[i + 2], 't'));
  }
  return set ? Word::kSet : Word::kNone;
}

Converted convert_start(std::string_view line, const LineShape& s, CodeRoom& room) {
  const size_t bs = line.find('\\', s.text);
  if (bs == std::string_view::npos) return {Converted::kEvent, line.substr(s.text)};
  // Codes converted later never bring a "sync" or "set" that this first
  // look would not find.
  const Word word = sync_or_set(line.substr(bs + 1));
  if (word == Word::kSync) return {Converted::kNote, kSyncNote};
  if (word == Word::kSet) {
    shift_note(room.tline, s.begin, line, bs);
    return {Converted::kNote, room.tline};
  }
  room.lin.assign(line);
  const bool comment = convert_codes(room.lin, s.text, bs, room.tails);
  const std::string_view lin = room.lin;
  return comment ? Converted{Converted::kComment, lin} : Converted{Converted::kEvent, lin.substr(s.text)};
}

// An event line, built in the output's room.
inline char* put_time(char* p, const TimeValue& time) {
  if (time.sec < 36000 && time.usec < 1000000) {  // below ten hours
    const uint32_t hours = time.sec / 3600, rest = time.sec - hours * 3600, minutes = rest / 60;
    return detail::put_short_clock(p, hours, minutes, rest - minutes * 60, (time.usec * 100 + 50) / 1000000);
  }
  TimeText t;
  const std::string_view text = timetostr(time, t, 100);
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

[[gnu::always_inline]] inline void write_event(Output& out, const TimeValue& begin, const TimeValue& stop, std::string_view text) {
  char* const t = out.room(2 * sizeof(TimeText::data) + 5 + text.size());
  char* p = put_time(t, begin);
  *p++ = ' ';
  p = put_time(p, stop);
  std::memcpy(p, " D ", 3);
  p += 3;
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '\n';
  out.commit(static_cast<size_t>(p - t));
}

// The same for the conversion with the index, kept apart so that each loop
// keeps its own registers.
[[gnu::noinline]] size_t indexed_start_line(std::string_view avail, LineShape& s, std::string_view& line) {
  return usual_start_line(avail, s, line);
}

// The conversion with the index: from `start` to the end of the input.
int16_t convert_indexed(InStream& in, Output& out, int64_t start) {
  // The look-ahead and the conversion read the input again from here: one
  // that cannot go back fails, rather than passing for an empty script.
  StopIndex index;
  if (!in.seek(start) || !build_index(in, start, index)) return 1;

  CodeRoom room;
  std::string tmp;
  size_t numbered = 0;  // lines so far with a number: the next slot
  size_t line_no = 0;
  for (std::string_view raw;; ++line_no) {
    if (index.is_stop_line(line_no)) {
      if (!qfgets_view(raw, tmp, kLineLimit, in)) break;
      ++numbered;
      continue;  // writes nothing
    }
    LineShape s;
    std::string_view line;
    if (const size_t len = indexed_start_line(in.available(), s, line); len != 0) {
      in.consume(len);
      write_event(out, s.begin, getstop(index, numbered++), line.substr(s.text));
      continue;
    }
    if (!qfgets_view(raw, tmp, kLineLimit, in)) break;
    line = tstrip(raw);
    if (!usual_shape(line, s)) s = read_shape(line);
    if (s.number != 0) ++numbered;
    if (s.kind != LineKind::kStart) {
      if (s.kind == LineKind::kComment) makecomment(line, out);
      continue;  // a stop line writes nothing
    }
    const Converted c = convert_start(line, s, room);
    if (c.kind == Converted::kEvent) write_event(out, s.begin, getstop(index, numbered - 1), c.text);
    else if (c.kind == Converted::kComment) makecomment(c.text, out);
    else out.put(c.text);
  }
  return 0;
}

// --- One reading -----------------------------------------------------------
//
// A stop line mostly follows its start line within a few lines. Then the
// conversion needs no index and no second reading: an event line waits, and
// with it whatever follows it in the output, until the line that gives its
// stop time is read. Only when too much waits (a stop line far behind, or
// none) does the conversion go back to the first line whose output waits and
// go on from there with the index.

// Output held back behind event lines that wait for their stop times. Places
// in the output are counted from the first byte this holds since it was last
// empty; `gaps_` are the places where the waiting stop times go, in order.
class HeldOutput {
 public:
  // Past these, going back costs less than waiting on.
  static constexpr size_t kMostWaiting = 64;
  static constexpr size_t kMostBytes = size_t{1} << 20;

  explicit HeldOutput(Output& out) : out_(out) {}

  bool holding() const { return holding_; }
  bool too_much() const { return waits_.size() > kMostWaiting || bytes_.size() - (done_ - byte_base_) > kMostBytes; }

  void put(std::string_view s) {
    if (holding()) bytes_.append(s);
    else out_.put(s);
  }
  void comment(std::string_view text) {
    put("# ");
    put(text);
    put("\n");
  }
  // Nothing is written before release(): for an input that may turn out to
  // be unreadable a second time.
  void hold_all(int64_t from) {
    gaps_.push_back({place(), place(), {}, from, false, true});
    holding_ = true;
  }
  void release() {
    if (holding()) done(head_);
  }

  // An event line waiting for the stop time of the next line numbered `number`.
  void event(int32_t number, int64_t from, const TimeValue& begin, std::string_view text) {
    TimeText t;
    const size_t line = place();
    bytes_.append(timetostr(begin, t, 100));
    bytes_.push_back(' ');
    waits_.push_back({number, gap_end()});
    gaps_.push_back({line, place(), {}, from, false, false});
    holding_ = true;
    bytes_.append(" D ");
    bytes_.append(text);
    bytes_.push_back('\n');
  }
  // An event line whose stop time is known.
  void event(const TimeValue& begin, const TimeValue& stop, std::string_view text) {
    if (!holding()) {
      write_event(out_, begin, stop, text);
      return;
    }
    TimeText t;
    bytes_.append(timetostr(begin, t, 100));
    bytes_.push_back(' ');
    bytes_.append(timetostr(stop, t, 100));
    bytes_.append(" D ");
    bytes_.append(text);
    bytes_.push_back('\n');
  }
  // The wait for `number`, or -1.
  ptrdiff_t find(int32_t number) const {
    for (size_t i = 0; i < waits_.size(); ++i)
      if (waits_[i].number == number) return static_cast<ptrdiff_t>(i);
    return -1;
  }
  void stop_time(ptrdiff_t wait, const TimeValue& stop) {
    const size_t g = waits_[static_cast<size_t>(wait)].gap;
    waits_[static_cast<size_t>(wait)] = waits_.back();
    waits_.pop_back();
    gap(g).stop = stop;
    done(g);
  }
  // At the end of input the waiting event lines have no stop time.
  void finish() {
    while (!waits_.empty()) stop_time(static_cast<ptrdiff_t>(waits_.size() - 1), TimeValue{});
    release();
  }
  // Writes the output of the lines before the first line whose output
  // waits, drops the rest and returns that line's input position.
  int64_t give_up() {
    const Gap& h = gap(head_);
    write_to(h.line);
    return h.from;
  }

 private:
  struct Gap {
    size_t line;     // place in the output of the event line
    size_t at;       // place of its stop time
    TimeValue stop;  // once known
    int64_t from;    // input position of the line
    bool known;
    bool barrier;  // no stop time: holds the output back
  };
  struct Wait {
    int32_t number;
    size_t gap;
  };

  size_t place() const { return byte_base_ + bytes_.size(); }
  size_t gap_end() const { return gap_base_ + gaps_.size(); }
  Gap& gap(size_t g) { return gaps_[g - gap_base_]; }

  // Marks gap `g` known and writes out what no longer waits.
  void done(size_t g) {
    gap(g).known = true;
    if (g != head_) return;
    TimeText t;
    for (; head_ != gap_end() && gap(head_).known; ++head_) {
      const Gap& h = gap(head_);
      write_to(h.at);
      if (!h.barrier) out_.put(timetostr(h.stop, t, 100));
    }
    if (head_ == gap_end()) {
      write_to(place());
      bytes_.clear();
      gaps_.clear();
      byte_base_ = done_ = 0;
      gap_base_ = head_ = 0;
      holding_ = false;
      return;
    }
    // Event lines that keep waiting while later ones are written would keep
    // the room of all they were written through: it is given back now and then.
    if (done_ - byte_base_ > bytes_.size() / 2 && done_ - byte_base_ > (size_t{1} << 16)) {
      bytes_.erase(0, done_ - byte_base_);
      byte_base_ = done_;
    }
    if (head_ - gap_base_ > gaps_.size() / 2 && head_ - gap_base_ > 1024) {
      gaps_.erase(gaps_.begin(), gaps_.begin() + static_cast<ptrdiff_t>(head_ - gap_base_));
      gap_base_ = head_;
    }
  }
  void write_to(size_t at) {
    out_.put(std::string_view(bytes_).substr(done_ - byte_base_, at - done_));
    done_ = at;
  }

  Output& out_;
  std::string bytes_;
  size_t byte_base_ = 0;  // place of bytes_[0]
  size_t done_ = 0;       // place up to which the output is written
  std::vector<Gap> gaps_;
  size_t gap_base_ = 0;  // number of gaps_[0]
  size_t head_ = 0;      // the first gap not written out
  std::vector<Wait> waits_;
  bool holding_ = false;  // some output waits
};

}  // namespace

ReaderStatus translate_SUB(InStream& in, Output& out) {
  const int64_t start = in.tell();
  // A file can be read again from any place, so its output is written as it
  // is made. An input that can go back to nothing beyond what it holds (bytes
  // in memory, or a pipe) holds its output until its end, where a pipe shows
  // that it cannot be read again and fails.
  const int64_t beyond = start + static_cast<int64_t>(in.available().size()) + 1;
  const bool file = in.seek(beyond);
  if (!in.seek(start)) return 1;

  HeldOutput held(out);
  if (!file) held.hold_all(start);
  CodeRoom room;
  std::string tmp;
  // Stop lines further on that the look-ahead has read, still in the
  // buffer: input position and length.
  std::vector<std::pair<int64_t, size_t>> read_ahead;
  int64_t next_read = std::numeric_limits<int64_t>::max();  // the first of them
  for (std::string_view raw;;) {
    const std::string_view avail = in.available();
    const int64_t from = in.tell();
    if (from == next_read) {
      next_read = std::numeric_limits<int64_t>::max();
      for (size_t i = 0; i < read_ahead.size();) {
        if (read_ahead[i].first == from) {
          in.consume(read_ahead[i].second);
          read_ahead[i] = read_ahead.back();
          read_ahead.pop_back();
        } else {
          next_read = std::min(next_read, read_ahead[i++].first);
        }
      }
      continue;  // writes nothing
    }
    // Event lines whose stop lines follow within the buffer.
    const auto event_line = [&](const LineShape& s, std::string_view line, std::string_view text, bool in_place) {
      // The bytes after a line read in place are still in the buffer.
      const Ahead ahead =
          in_place ? look_ahead(avail.substr(static_cast<size_t>(in.tell() - from)), line, s) : Ahead{};
      if (!ahead.found) {
        held.event(s.number, from, s.begin, text);
        return;
      }
      held.event(s.begin, ahead.stop, text);
      if (ahead.at == 0) {
        in.consume(ahead.pass);
      } else if (ahead.pass != 0) {
        const int64_t at = in.tell() + static_cast<int64_t>(ahead.at);
        read_ahead.push_back({at, ahead.pass});
        next_read = std::min(next_read, at);
      }
    };
    if (!held.holding()) {
      LineShape s;
      std::string_view line;
      if (const size_t len = usual_start_line(avail, s, line); len != 0) {
        in.consume(len);
        event_line(s, line, line.substr(s.text), true);
        if (held.holding() && held.too_much()) return convert_indexed(in, out, held.give_up());
        continue;
      }
    }

    if (!qfgets_view(raw, tmp, kLineLimit, in)) break;
    const std::string_view line = tstrip(raw);
    LineShape s;
    const bool usual = usual_shape(line, s);
    if (held.holding()) {
      size_t end = 0;
      if (const int32_t n = usual ? s.number : lead_number(line, end); n != 0) {
        if (const ptrdiff_t w = held.find(n); w >= 0) {
          bool stop_line = s.kind == LineKind::kStop;
          held.stop_time(w, usual ? s.begin : stop_offer(line, end, stop_line));
          if (stop_line) continue;  // writes nothing
        }
      }
    }
    if (!usual) s = read_shape(line);
    if (s.kind != LineKind::kStart) {
      if (s.kind == LineKind::kComment) held.comment(line);
      if (held.holding() && held.too_much()) return convert_indexed(in, out, held.give_up());
      continue;  // a stop line writes nothing
    }
    const Converted c = convert_start(line, s, room);
    if (c.kind == Converted::kEvent) {
      event_line(s, line, c.text, raw.data() == avail.data());
    } else if (c.kind == Converted::kComment) {
      held.comment(c.text);
    } else {
      held.put(c.text);
    }
    if (held.holding() && held.too_much()) return convert_indexed(in, out, held.give_up());
  }
  if (!file && !in.seek(start)) return 1;
  held.finish();
  return 0;
}

}  // namespace quorvex
