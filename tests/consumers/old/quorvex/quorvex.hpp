// Quorvex from C++: converts a script held in memory into the Quenza script
// that the quorvex program writes for it, byte for byte.
//
//   #include <quorvex/quorvex.hpp>
//
//   std::optional<quorvex::Result> r = quorvex::convert(bytes, "ssa");
//   if (!r) ...                                  // no format has that extension
//   write(r->output);                            // the .qz file, header included
//   for (const quorvex::Warning& w : r->warnings)
//     std::cerr << "talk.ssa:" << w.text << '\n';
//   if (r->failed()) ...                         // the program would say "Error in file!"
//
// No function keeps state between calls: conversions may run in several
// threads at once and give the bytes that each gives alone. Link with
// Quorvex::quorvex (find_package(Quorvex)) or -lquorvex (pkg-config quorvex).
// The C interface is <quorvex/quorvex.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32) || defined(__CYGWIN__)
#define QUORVEX_API
#elif defined(__GNUC__)
#define QUORVEX_API __attribute__((visibility("default")))
#else
#define QUORVEX_API
#endif

namespace quorvex {

// The version of the conversion, "2.6c": the program's version.
QUORVEX_API std::string_view version() noexcept;

// An input format.
struct FormatInfo {
  std::string_view extension;    // without the ".", lower case: "ssa"
  std::string_view description;  // "SubStation Alpha", as the program's "Converting" line names it
};

// Every format, in the order of the program's usage text.
QUORVEX_API std::span<const FormatInfo> format_table() noexcept;
// The format of `extension` (without its "."), compared as the program
// compares it, without regard to ASCII case: "ssa", "SSA" and "Ssa" are one.
// Null when no format has it.
QUORVEX_API const FormatInfo* lookup_format(std::string_view extension) noexcept;

struct Options {
  bool crlf = false;     // end the lines with CR LF instead of LF
  bool console = false;  // also give the console text that the -v switch shows
};

// A warning about the input, as the program writes it to standard error.
struct Warning {
  int64_t line = 0;  // the input line, counted from 1; 0 about the whole file, and for a count
  size_t more = 0;   // for a count of the further lines of a kind: how many; else 0
  std::string what;  // the warning itself, which names its kind: "timed line without ...: kept as a comment"
  // The finished line without a file name and without a line end:
  // "12: warning: WHAT", "warning: WHAT" about the whole file, or
  // "warning: 41 more lines: WHAT". A kind is given for its first three
  // lines, then counted.
  std::string text;
};

struct Result {
  std::string output;              // the .qz file, header included, as the program writes it
  int status = 0;                  // the reader's status (see failed())
  std::vector<Warning> warnings;   // in the order the program writes them
  std::string console;             // with Options::console, the -v text; else empty

  // The program's verdict on the status: positive counts the file as failed
  // ("Error in file!"); negative prints "Error in file!" without counting it
  // as failed (no reader returns that today); 0 converted without a fault.
  // The output is complete in every case.
  bool failed() const noexcept { return status > 0; }
};

// Converts `input` as the format of `extension` (see lookup_format).
// Nothing when no format has that extension. Throws std::bad_alloc when
// memory runs out.
QUORVEX_API std::optional<Result> convert(std::string_view input, std::string_view extension,
                                          const Options& options = {});

}  // namespace quorvex
