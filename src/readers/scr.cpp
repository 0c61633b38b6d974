// MacSubtitler (.scr) scripts: "/" time marks in tenths of a second, with
// the text lines of one subtitle between two marks:
//   /10
//   Hello
//   there
//   /35
// The closing mark writes the subtitle as one event line. Command lines,
// beginning with "]", are kept as comments in the file only; everything
// before the first time mark is dropped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"
#include "util/text.h"
#include "util/timevalue.h"

namespace quorvex {

namespace {

constexpr std::string_view kCommandOpen = "\n# MacSubtitler command: ";

// The subtitle text is gathered straight into the output's room, behind the
// usual "H:MM:SS.F0 H:MM:SS.F0 D" head, so that each text byte is copied
// once. A wider head moves the text along; the room keeps space for the
// widest. A text outgrowing the room, or one a command line interrupts (its
// comment goes out first), goes on in `tmp` instead.
constexpr size_t kShortClock = 10;  // "H:MM:SS.F0"
constexpr size_t kHead = 2 * kShortClock + 3;
constexpr size_t kWidestHead = 2 * kClockText + 3;
constexpr size_t kEventRoom = 8192;
// The most text a room takes: the rest is for the widest head and the line feed.
constexpr size_t kRoomText = kEventRoom - kWidestHead - 1;

// A trimmed line that marks a time: "/" and a digit.
bool is_time_mark(std::string_view lin) { return lin.size() >= 2 && lin[0] == '/' && is_digit(lin[1]); }

int64_t mark_value(std::string_view lin) {
  return saturate32(scan_number(lin, 1).value);
}

// Tenths that make a time of kShortClock bytes: from 0 to below 10 hours.
constexpr bool is_short(int64_t tenths) { return static_cast<uint64_t>(tenths) < 360000; }

// "mark stop D" into `p`; returns its end.
[[gnu::always_inline]] inline char* put_head(char* p, int64_t mark, int64_t stop) {
  p = put_tenths(p, mark);
  *p++ = ' ';
  p = put_tenths(p, stop);
  *p++ = ' ';
  *p++ = 'D';
  return p;
}

// The text of one subtitle: in the output's room at room[kHead, kHead + size)
// while it fits there and nothing else is written, else in `spill`.
class SubtitleText {
 public:
  explicit SubtitleText(std::string& spill) : spill_(spill) {}

  bool empty() const { return size_ == 0 && !spilt_; }

  // Starts an empty text in a fresh room.
  void open(Output& out) {
    room_ = out.room(kEventRoom);
    size_ = 0;
    spilt_ = false;
  }

  // " " + line, added to the text.
  void add(std::string_view line) {
    if (!spilt_ && size_ + 1 + line.size() <= kRoomText) [[likely]] {
      char* p = room_ + kHead + size_;
      *p = ' ';
      std::memcpy(p + 1, line.data(), line.size());
      size_ += 1 + line.size();
      return;
    }
    spill();
    spill_.push_back(' ');
    spill_.append(line);
  }

  // Writes `s` to the file alone, the text kept: out of the room, which
  // is given up first, when there is any.
  void put_apart(Output& out, std::string_view s) {
    if (size_ != 0) spill();
    give_up_room(out);
    out.file_only(s);
    if (!spilt_) open(out);
  }

  // At the end: the text, if any, has no stop time.
  void drop(Output& out) { give_up_room(out); }

  // Writes "mark stop D" + text + "\n" and opens the next text.
  void close(Output& out, int64_t mark, int64_t stop) {
    if (spilt_) {
      room_ = out.room(kWidestHead);
      out.commit(static_cast<size_t>(put_head(room_, mark, stop) - room_));
      spill_.push_back('\n');
      out.put(spill_);
    } else if (is_short(mark) && is_short(stop)) [[likely]] {
      put_head(room_, mark, stop);
      room_[kHead + size_] = '\n';
      out.commit(kHead + size_ + 1);
    } else {
      char head[kWidestHead];
      const size_t width = static_cast<size_t>(put_head(head, mark, stop) - head);
      std::memmove(room_ + width, room_ + kHead, size_);
      std::memcpy(room_, head, width);
      room_[width + size_] = '\n';
      out.commit(width + size_ + 1);
    }
    open(out);
  }

 private:
  void give_up_room(Output& out) {
    if (room_ == nullptr) return;
    out.commit(0);
    room_ = nullptr;
  }

  void spill() {
    if (spilt_) return;
    spill_.assign(room_ + kHead, size_);
    spilt_ = true;
  }

  std::string& spill_;
  char* room_ = nullptr;
  size_t size_ = 0;
  bool spilt_ = false;
};

}  // namespace

int16_t translate_SCR(InStream& in, Output& out) {
  // Lines are read in place; `spare` holds one that does not lie whole in the input buffer.
  std::string spare, tmp, tline;
  LineRef lin;
  // The trimmed line is a view into `lin`: nothing moves for a line with
  // leading blanks.
  std::string_view line;
  bool started = false;
  while (!started && qfgets(lin, spare, kLineLimit, in)) started = is_time_mark(line = tstrip(std::string_view(lin)));
  if (!started) return 0;

  int64_t mark = mark_value(line);
  SubtitleText text(tmp);
  text.open(out);
  while (qfgets(lin, spare, kLineLimit, in)) {
    if (!lin.empty() && lin[0] == ']') {
      // The gathered text stays: the command sits inside the subtitle.
      tline.assign(kCommandOpen);
      tline.append(lin);
      tline.push_back('\n');
      text.put_apart(out, tline);
      continue;
    }
    // Trimming leaves the first two bytes of a line that starts with "/"
    // as they are, and a time mark is read from those on: such lines, half
    // of a script, are used untrimmed.
    line = lin.empty() || lin[0] != '/' ? tstrip(std::string_view(lin)) : std::string_view(lin);
    if (line.empty()) continue;
    if (line[0] != '/') {
      text.add(line);
      continue;
    }
    if (!is_time_mark(line)) continue;

    const int64_t n = mark_value(line);
    if (!text.empty()) text.close(out, mark, n);
    mark = n;
  }
  // A text after the last mark has no stop time.
  text.drop(out);
  return 0;
}

}  // namespace quorvex
