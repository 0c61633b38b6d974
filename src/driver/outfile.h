// An output file that takes its name only once it is complete: it is
// written under a fresh temporary name in the same folder and renamed over
// the output name after it was closed without a fault. A crash, a kill or a
// failed write thus never leaves a half-written file under the name, and an
// earlier file of that name stays as it was until the new one replaces it.
#pragma once

#include <cstdio>
#include <string>

#include "output/sink.h"
#include "util/host.h"

namespace quorvex {

class PendingOutput {
 public:
  // `crlf`: CR LF line ends in the file.
  explicit PendingOutput(std::string path, bool crlf = host::kCrLfText);
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  // Discards the file unless it was committed.
  ~PendingOutput();

  // Creates the temporary file. False when the output name cannot be
  // written: its folder is missing or not writable, or the name is a folder
  // or a file that may not be written. `absent`: the caller has just found
  // no file of that name, which is not looked for again.
  bool open(bool absent = false);
  Sink& sink() { return sink_; }

  // Closes the file and puts it in place under the output name. False after
  // any write, close or rename fault; the temporary file is gone then and
  // an earlier file of the name is untouched.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

  // The system's error number for the last failed open() or commit().
  int error_number() const { return errno_; }
  // True when open() failed because the name is a pipe, socket or disc,
  // which is never written (it has no error number of its own).
  bool not_regular() const { return not_regular_; }

 private:
  std::string path_;  // where the finished file goes (links resolved)
  std::string temp_;  // empty when there is no temporary file
  bool crlf_;
  bool direct_ = false;  // the name is a device: written in place
  bool not_regular_ = false;
  int unnamed_fd_ = -1;  // a file with no name yet, named by commit() (Linux)
  int errno_ = 0;
  bool open_temp(bool absent);
  void forget_temp();
  Sink sink_;
};

// A new file without a name others could open, for reading and writing in
// binary, gone when it is closed or the program ends; null if none can be
// made.
std::FILE* anonymous_file();

// What every output needs, done once on the calling thread before outputs
// are made on several: the signal clean-up, the process's umask.
void prepare_outputs();

}  // namespace quorvex
