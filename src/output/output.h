// The output side of one conversion: the echo rule, comment lines and the
// header block that starts every Quenza script.
#pragma once

#include <string_view>

#include "output/sink.h"

namespace quorvex {

// Everything a reader writes goes to the output file and, when echoing (the
// -v switch), to the console right after it. The few texts that go to only
// one of the two use file_only() and console_only().
class Output {
 public:
  Output(Sink& file, Sink& console, bool echo) : file_(file), console_(console), echo_(echo) {}

  void put(std::string_view s) {
    file_.write(s);
    if (echo_) console_.write(s);
  }
  // A line written in place: room(n) gives space for up to n bytes, and
  // commit(used) hands over the first `used` of them, echoed like put().
  // Nothing else may be written in between; reading input may go on (a
  // reader can gather a line there over several input lines).
  char* room(size_t n) { return room_ = file_.room(n); }
  void commit(size_t used) {
    if (echo_) console_.write(std::string_view(room_, used));
    file_.commit(used);
  }
  void file_only(std::string_view s) { file_.write(s); }
  void console_only(std::string_view s) { console_.write(s); }
  bool echo() const { return echo_; }

 private:
  Sink& file_;
  Sink& console_;
  bool echo_;
  char* room_ = nullptr;
};

// Writes "# " + text + "\n", echoed.
void makecomment(std::string_view text, Output& out);

// The five contact lines at the top of every output.
std::string_view fheader();

// Writes the header block: contact lines and time block to the file; the
// contact lines, the "#TimeRes" line and an empty line to the console.
void write_header(Output& out);

}  // namespace quorvex
