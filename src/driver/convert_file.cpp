#include "driver/convert_file.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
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
  std::FILE* copy = std::tmpfile();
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
InStream open_input(const std::string& name, const Format& format, bool filter, int& errnum) {
  errno = 0;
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

}  // namespace

FileResult convert_file(const Input& input, const Target& target, const Settings& settings, Consoles& con) {
  Sink& outcon = *con.out;
  const std::string& arg = input.name;
  const bool filter = is_filter(arg, settings);
  const Format* format = filter ? settings.from : target.format;
  // Standard output of a filter carries the script; its name in messages:
  const std::string outfname = filter ? "standard output" : target.output;
  FileResult result;

  if (!format) outcon.write("\nIllegal extension in filename ");
  else {
    outcon.write("\nConverting ");
    outcon.write(format->description);
    outcon.write(" script ");
  }
  outcon.write(arg);
  outcon.write("\n");
  outcon.flush();
  if (!format) {
    con.fault(arg, unknown_extension_reason());
    return result;
  }

  int open_errno = 0;
  InStream in = open_input(arg, *format, filter, open_errno);
  if (!in.is_open()) {
    outcon.write("Input file not found.\n");
    outcon.flush();
    con.fault(arg, open_reason(arg, open_errno));
    return result;
  }
  const bool absent = !filter && is_absent(outfname);
  if (!filter && !absent && is_same_file(arg, outfname)) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, "the output would replace its input");
    return result;
  }
  if (!filter && settings.no_clobber && !absent) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, "exists: not replaced");
    return result;
  }
  if (!filter && target.folder_errno != 0) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, system_reason(target.folder_errno));
    return result;
  }
  OutputFile file(outfname, filter, settings.crlf || host::kCrLfText);
  if (!file.open(absent)) {
    outcon.write("Could not create output file.");
    outcon.flush();
    con.fault(outfname, file.reason());
    return result;
  }

  Diagnostics found;
  // An input too large for the memory at hand fails on its own: what it
  // took is given back as the conversion unwinds, and the next file goes on.
  ReaderStatus status = 0;
  bool out_of_memory = false;
  try {
    status = convert_stream(*format, in, file.sink(), outcon, settings.echo, found);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  } catch (const std::length_error&) {
    out_of_memory = true;
  }
  // A read or write fault is a failure like a bad status, and the output,
  // lacking what the input held, does not replace an earlier file.
  const bool read_fault = in.error();
  const int read_errno = in.error_number();
  in.close();
  bool written = false;
  if (read_fault || out_of_memory) file.discard();
  else written = file.commit();
  if (status != 0 || !written) outcon.write("Error in file!\n");
  outcon.flush();

  for (const std::string& line : found.lines(shown_name(arg) + ":")) con.err->write(line);
  con.err->flush();
  result.warned = !found.empty();
  if (out_of_memory) con.fault(arg, "not enough memory to convert it");
  else if (read_fault) con.fault(arg, system_reason(read_errno));
  else if (!written) con.fault(outfname, file.reason());
  else if (status != 0) con.fault(arg, "not every line converted (see the warnings)");
  result.written = written && !filter;
  result.converted = status <= 0 && written;
  return result;
}

}  // namespace quorvex
