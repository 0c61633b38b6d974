// The output side of one conversion: the echo rule and the header block
// that starts every Quenza script. The lines readers write are built in
// output/lines.h.
#pragma once

#include <cassert>
#include <string_view>

#include "output/sink.h"
#include "util/instream.h"

namespace quorvex {

// Everything a reader writes goes to the output file and, when echoing (the
// -v switch), to the console right after it. The few texts that go to only
// one of the two use file_only() and console_only().
class Output {
 public:
  Output(Sink& file, Sink& console, bool echo) : file_(file), console_(console), echo_(echo) {}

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

  // The input being converted, whose lines the builders' warnings name.
  void convert_from(const InStream& in) { source_ = &in; }
  // The input line read last (0 before the first, or with no input set).
  int64_t line() const { return source_ ? source_->line() : 0; }
  // A warning about the input line read last, or about line `line` (see
  // InStream::warn_at).
  void warn(std::string_view text) const { warn_at(line(), text); }
  void warn_at(int64_t line, std::string_view text) const {
    if (source_) source_->warn_at(line, text);
  }
  void warn_untold(int64_t line, std::string_view text) const {
    if (source_) source_->warn_untold(line, text);
  }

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
  const InStream* source_ = nullptr;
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
