#include "driver/convert_file.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "driver/outfile.h"
#include "library/convert.h"
#include "util/diagnostics.h"
#include "util/filename.h"
#include "util/host.h"
#include "util/instream.h"

namespace quorvex {

namespace {

std::string system_reason(int errnum) { return std::strerror(errnum != 0 ? errnum : EIO); }

// Why an input could not be opened. A name with a wildcard in it is a
// pattern that matched nothing (systems differ in what they make of such a
// name).
std::string open_reason(const std::string& arg, int errnum) {
  if (arg.find_first_of("*?") != std::string::npos) return "no file matches this pattern";
  return system_reason(errnum);
}

std::string unknown_extension_reason() {
  std::string reason = "unknown extension; known:";
  for (const Format& f : formats) {
    reason += " .";
    reason += f.extension;
  }
  return reason;
}

// True when writing `output` would write over `input` itself, whatever
// links lead from one name to the other.
bool is_same_file(const std::string& input, const std::string& output) {
  std::error_code ec;
  return std::filesystem::equivalent(path_of(input), path_of(output), ec) && !ec;
}

// True when there is no file, folder or link of that name (most outputs of
// an archive): the checks of what it is can be left out.
bool is_absent(const std::string& output) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(path_of(output), ec);
  return ec == std::errc::no_such_file_or_directory || (!ec && !std::filesystem::exists(st));
}

bool can_seek(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// Standard input as a stream of its own, which the conversion may close
// (a second "-" then reads what is left: nothing, from a pipe).
std::FILE* own_stdin() {
#ifdef _WIN32
  const int fd = _dup(_fileno(stdin));
  std::FILE* f = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && !f) _close(fd);
#else
  const int fd = dup(fileno(stdin));
  std::FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && !f) close(fd);
#endif
  return f;
}

// A copy of a stream that cannot go back (a pipe), in an unnamed temporary
// file that can: memory stays the same however long the input. Null with
// errno set when the copy failed; the stream is closed either way.
std::FILE* held_copy(std::FILE* f, int& read_errno) {
  std::FILE* copy = anonymous_file();
  if (!copy) {
    read_errno = errno;
    std::fclose(f);
    return nullptr;
  }
  std::vector<char> block(1 << 16);
  bool ok = true;
  for (size_t n; ok && (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
    ok = std::fwrite(block.data(), 1, n, copy) == n;
  if (ok && std::ferror(f)) ok = false;
  if (ok) ok = std::fflush(copy) == 0 && std::fseek(copy, 0, SEEK_SET) == 0;
  read_errno = ok ? 0 : (errno != 0 ? errno : EIO);
  std::fclose(f);
  if (!ok) {
    std::fclose(copy);
    return nullptr;
  }
  return copy;
}

// The input, read as InStream::open_file reads it; one that the format
// reads twice and that cannot go back is held in a temporary file first.
InStream open_stream(const std::string& name, const Format& format, bool filter, int& errnum) {
  errno = 0;
#ifndef _WIN32
  // A file is read through its descriptor alone (no stream of the C
  // library to make and free, under a lock every thread takes).
  if (!filter) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      errnum = errno;
      return InStream::adopt(nullptr);
    }
    struct stat st {};
    if (!format.reads_twice || (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) return InStream::adopt_descriptor(fd);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
      errnum = errno;
      close(fd);
      return InStream::adopt(nullptr);
    }
    f = held_copy(f, errnum);
    if (!f) return InStream::adopt(nullptr);
    std::setvbuf(f, nullptr, _IONBF, 0);  // InStream buffers itself
    return InStream::adopt(f);
  }
#endif
  std::FILE* f = filter ? own_stdin() : std::fopen(name.c_str(), "rb");
  if (!f) {
    errnum = errno;
    return InStream::adopt(nullptr);
  }
  if (filter) host::set_binary(f);
  if (format.reads_twice && !can_seek(f)) {
    f = held_copy(f, errnum);
    if (!f) return InStream::adopt(nullptr);
  }
  std::setvbuf(f, nullptr, _IONBF, 0);  // InStream buffers itself
  return InStream::adopt(f);
}

// The output: a file put in place when complete, or standard output.
class OutputFile {
 public:
  OutputFile(const std::string& name, bool filter, bool crlf)
      : filter_(filter), pending_(filter ? std::string() : name, crlf), out_(Sink::borrow(stdout)) {
    out_.set_crlf(crlf);
  }
  bool open(bool absent) {
    if (filter_) {
      host::set_binary(stdout);
      return true;
    }
    return pending_.open(absent);
  }
  Sink& sink() { return filter_ ? out_ : pending_.sink(); }
  bool commit() {
    if (!filter_) return pending_.commit();
    out_.flush();
    return !out_.failed();
  }
  void discard() {
    if (!filter_) pending_.discard();
    else out_.flush();
  }
  std::string reason() const {
    if (pending_.not_regular()) return "not a regular file";
    return system_reason(filter_ ? out_.error_number() : pending_.error_number());
  }

 private:
  bool filter_;
  PendingOutput pending_;
  Sink out_;
};

// One file's names: what it is read as, and where its conversion goes.
struct Names {
  const std::string& input;   // as it was given
  const Format* format;       // null: no extension of ours
  bool filter;                // standard input into standard output
  std::string output;         // as messages name it: "standard output" for a filter
};

// Step 1: the names.
Names names_of(const Input& input, const Target& target, const Settings& settings) {
  const bool filter = is_filter(input.name, settings);
  return {input.name, filter ? settings.from : target.format, filter, filter ? "standard output" : target.output};
}

// The console line that starts the file. False when the input has no
// format (told).
bool tell_start(const Names& names, Consoles& con) {
  Sink& outcon = *con.out;
  if (!names.format) outcon.write("\nIllegal extension in filename ");
  else {
    outcon.write("\nConverting ");
    outcon.write(names.format->description);
    outcon.write(" script ");
  }
  outcon.write(names.input);
  outcon.write("\n");
  outcon.flush();
  if (!names.format) con.fault(names.input, unknown_extension_reason());
  return names.format != nullptr;
}

// Step 2: the input, then the output. The input is not open when it
// could not be opened (told).
InStream open_input(const Names& names, Consoles& con) {
  int errnum = 0;
  InStream in = open_stream(names.input, *names.format, names.filter, errnum);
  if (!in.is_open()) {
    con.out->write("Input file not found.\n");
    con.out->flush();
    con.fault(names.input, open_reason(names.input, errnum));
  }
  return in;
}

void tell_not_created(const Names& names, const std::string& reason, Consoles& con) {
  con.out->write("Could not create output file.");
  con.out->flush();
  con.fault(names.output, reason);
}

// Whether the output may be made, before it is tried (told when not).
// `absent`: no file of its name is there.
bool may_create(const Names& names, const Target& target, const Settings& settings, bool absent, Consoles& con) {
  if (names.filter) return true;
  std::string why;
  if (!absent && is_same_file(names.input, names.output)) why = "the output would replace its input";
  else if (settings.no_clobber && !absent) why = "exists: not replaced";
  else if (target.folder_errno != 0) why = system_reason(target.folder_errno);
  else return true;
  tell_not_created(names, why, con);
  return false;
}

// Step 3: the library's conversion; the input is closed before its output
// takes its place.
Conversion convert(const Names& names, InStream& in, OutputFile& file, bool echo, Consoles& con) {
  Conversion outcome = convert_input(*names.format, in, file.sink(), *con.out, echo);
  in.close();
  return outcome;
}

// Step 4: the output put in place, unless it lacks what the input held (a
// read or memory fault): an earlier file then stays as it was. True when
// the output now holds the conversion.
bool commit(const Conversion& outcome, OutputFile& file) {
  if (!outcome.complete()) {
    file.discard();
    return false;
  }
  return file.commit();
}

// Step 5: the verdict, the warnings, and the one fault that failed the
// file, the first of: memory, reading, writing, the reader's status.
FileResult report(const Names& names, const Conversion& outcome, bool written, const OutputFile& file,
                  Consoles& con) {
  if (outcome.status != 0 || !written) con.out->write("Error in file!\n");
  con.out->flush();
  for (const std::string& line : outcome.warnings.lines(shown_name(names.input) + ":")) con.err->write(line);
  con.err->flush();
  if (outcome.out_of_memory) con.fault(names.input, "not enough memory to convert it");
  else if (outcome.read_fault) con.fault(names.input, system_reason(outcome.read_errno));
  else if (!written) con.fault(names.output, file.reason());
  else if (outcome.status != 0) con.fault(names.input, "not every line converted (see the warnings)");
  FileResult result;
  result.warned = !outcome.warnings.empty();
  result.written = written && !names.filter;
  result.converted = outcome.status <= 0 && written;
  return result;
}

}  // namespace

FileResult convert_file(const Input& input, const Target& target, const Settings& settings, Consoles& con) {
  const Names names = names_of(input, target, settings);
  if (!tell_start(names, con)) return {};

  InStream in = open_input(names, con);
  if (!in.is_open()) return {};
  const bool absent = !names.filter && (target.absent || is_absent(names.output));
  if (!may_create(names, target, settings, absent, con)) return {};
  OutputFile file(names.output, names.filter, settings.crlf || host::kCrLfText);
  if (!file.open(absent)) {
    tell_not_created(names, file.reason(), con);
    return {};
  }

  const Conversion outcome = convert(names, in, file, settings.echo, con);
  const bool written = commit(outcome, file);
  return report(names, outcome, written, file, con);
}

}  // namespace quorvex
