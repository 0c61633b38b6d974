// The output side of one conversion: the echo rule and the header block
// that starts every Quenza script. The lines readers write are built in
// output/lines.h.
#pragma once

#include <cassert>
#include <string_view>

#include "output/sink.h"
#include "util/report.h"

namespace quorvex {

// Everything a reader writes goes to the output file and, when echoing (the
// -v switch), to the console right after it. The few texts that go to only
// one of the two use file_only() and console_only().
class Output {
 public:
  // Warnings of the line builders go to `report` (nowhere when null).
  Output(Sink& file, Sink& console, bool echo, const Report* report = nullptr)
      : file_(file), console_(console), echo_(echo), report_(report != nullptr ? *report : kNowhere) {}

  void put(std::string_view s) {
    assert(!room_open_ && "nothing is written while a room is open");
    file_.write(s);
    if (echo_) console_.write(s);
  }
  void file_only(std::string_view s) {
    assert(!room_open_ && "nothing is written while a room is open");
    file_.write(s);
  }
  void console_only(std::string_view s) {
    assert(!room_open_ && "nothing is written while a room is open");
    console_.write(s);
  }
  bool echo() const { return echo_; }

  // The conversion's report, for the warnings of the line builders.
  const Report& report() const { return report_; }

 private:
  friend class LineRoom;  // the line builders of output/lines.h

  // A line written in place: room(n) gives space for up to n bytes, and
  // commit(used) hands over the first `used` of them, echoed like put().
  // Nothing else may be written in between.
  char* room(size_t n) {
    assert(!room_open_ && "one room at a time");
#ifndef NDEBUG
    room_open_ = true;
#endif
    return room_ = file_.room(n);
  }
  void commit(size_t used) {
#ifndef NDEBUG
    room_open_ = false;
#endif
    if (echo_) console_.write(std::string_view(room_, used));
    file_.commit(used);
  }

  Sink& file_;
  Sink& console_;
  bool echo_;
  static inline const Report kNowhere{};
  const Report& report_;
  char* room_ = nullptr;
#ifndef NDEBUG
  bool room_open_ = false;
#endif
};

// The five contact lines at the top of every output.
std::string_view fheader();

// Writes the header block: contact lines and time block to the file; the
// contact lines, the "#TimeRes" line and an empty line to the console.
void write_header(Output& out);

}  // namespace quorvex
