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
// convert_view gives the same without copying the output out of the
// library, for large scripts.
//
// This header is an inline layer over the C interface, <quorvex/quorvex.h>:
// the library exports plain C alone, so that the structs and the standard
// library types below are compiled into the caller and may grow without
// breaking a program linked against libquorvex.so.1. It compiles as C++17
// and later. Its names live in the inline namespace quorvex::v2 (written
// quorvex:: all the same), so that none of them ever binds to the C++
// functions that libquorvex.so.1 still exports, under the same names, for
// the programs built against its first release.
//
// Errors. convert and convert_view give no result (std::nullopt) when no
// format has the extension: a caller that converts files by their names
// meets that as an ordinary outcome, and tests for it where it stands.
// Beyond that, exactly two exceptions come out of this header:
// - std::bad_alloc, when memory runs out, as the standard library's own
//   containers throw it. In the conversion, every memory fault (a string
//   or list grown past its limit, std::length_error, included) comes back
//   from the library as QZ_ERR_MEMORY and is thrown as std::bad_alloc;
//   beside it, the copies this header makes: the extension's name
//   (lookup_format, convert_view, convert), Result's strings (convert),
//   ResultView::warning's, and the format table, built on the first call
//   of format_table or lookup_format.
// - quorvex::Error, from convert and convert_view, for any other failure
//   of the C call, which names the C error code. A call through this
//   header cannot get one today (its arguments are always well formed), so
//   it means a library that does not match the header.
// The functions marked noexcept throw nothing.
//
// No function keeps state between calls (but the table, built once):
// conversions may run in several threads at once and give the bytes that
// each gives alone. Link with Quorvex::quorvex (find_package(Quorvex)) or
// -lquorvex (pkg-config quorvex).
#pragma once

#include <quorvex/quorvex.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<span>)
#include <span>
#define QUORVEX_HAS_SPAN 1
#endif
#endif

namespace quorvex {
inline namespace v2 {

// The version of the conversion: the program's version, as the library at
// hand gives it (QZ_VERSION_TEXT is that of the headers).
inline std::string_view version() noexcept { return qz_version(); }

// A failure of the C interface that is neither an unknown extension nor a
// lack of memory (see Errors above).
class Error : public std::runtime_error {
 public:
  explicit Error(int code) : std::runtime_error(qz_strerror(code)), code_(code) {}
  int code() const noexcept { return code_; }  // QZ_ERR_...

 private:
  int code_;
};

// An input format.
struct FormatInfo {
  std::string_view extension;    // without the ".", lower case: "ssa"
  std::string_view description;  // "SubStation Alpha", as the program's "Converting" line names it
};

// Every format, in the order of the program's usage text: a view of a table
// that lives as long as the program. In C++20 it converts to
// std::span<const FormatInfo>.
class FormatTable {
 public:
  using value_type = FormatInfo;
  using const_iterator = const FormatInfo*;
  using iterator = const_iterator;

  FormatTable(const FormatInfo* data, size_t size) noexcept : data_(data), size_(size) {}
  const FormatInfo* begin() const noexcept { return data_; }
  const FormatInfo* end() const noexcept { return data_ + size_; }
  const FormatInfo* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const FormatInfo& operator[](size_t index) const noexcept { return data_[index]; }
#ifdef QUORVEX_HAS_SPAN
  operator std::span<const FormatInfo>() const noexcept { return {data_, size_}; }
#endif

 private:
  const FormatInfo* data_;
  size_t size_;
};

namespace detail {

// The C table once, as FormatInfo entries, so that lookup_format can point
// into it.
inline const std::vector<FormatInfo>& formats() {
  static const std::vector<FormatInfo> table = [] {
    std::vector<FormatInfo> t;
    t.reserve(qz_format_count());
    for (size_t i = 0; i < qz_format_count(); ++i)
      t.push_back({qz_format_extension(i), qz_format_description(i)});
    return t;
  }();
  return table;
}

// The extension as the C interface takes it; nothing for what names no
// format here: an empty text, one with a NUL inside (C would read it
// shorter), or one with its dot, which this interface has always refused.
inline std::optional<std::string> c_extension(std::string_view extension) {
  if (extension.empty() || extension.front() == '.' || extension.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::string(extension);
}

struct ResultFree {
  void operator()(qz_result* r) const noexcept { qz_result_free(r); }
};

}  // namespace detail

inline FormatTable format_table() {
  const std::vector<FormatInfo>& t = detail::formats();
  return {t.data(), t.size()};
}

// The format of `extension` (without its "."), compared as the program
// compares it, without regard to ASCII case: "ssa", "SSA" and "Ssa" are one.
// Null when no format has it.
inline const FormatInfo* lookup_format(std::string_view extension) {
  const std::optional<std::string> name = detail::c_extension(extension);
  const int index = name ? qz_format_find(name->c_str()) : QZ_ERR_EXTENSION;
  return index >= 0 ? &detail::formats()[static_cast<size_t>(index)] : nullptr;
}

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
  std::string output;             // the .qz file, header included, as the program writes it
  int status = 0;                 // the reader's status (see failed())
  std::vector<Warning> warnings;  // in the order the program writes them
  std::string console;            // with Options::console, the -v text; else empty

  // The program's verdict on the status: positive counts the file as failed
  // ("Error in file!"); negative prints "Error in file!" without counting it
  // as failed (no reader returns that today); 0 converted without a fault.
  // The output is complete in every case.
  bool failed() const noexcept { return status > 0; }
};

// The library's own result, read where it lies: its bytes are not copied,
// which on a large script saves a copy as long as the output (Result's
// strings are copies of these). Move-only; the views live as long as it
// (a moved-from one reads as empty, with the status QZ_ERR_ARGUMENT).
class ResultView {
 public:
  // Takes over a result of qz_convert, to free it.
  explicit ResultView(qz_result* adopted) noexcept : result_(adopted) {}

  std::string_view output() const noexcept {  // the .qz file, as Result::output
    size_t size = 0;
    const unsigned char* bytes = qz_result_output(result_.get(), &size);
    return {reinterpret_cast<const char*>(bytes), size};
  }
  std::string_view console() const noexcept {  // as Result::console
    size_t size = 0;
    const char* text = qz_result_console(result_.get(), &size);
    return {text, size};
  }
  int status() const noexcept { return qz_result_status(result_.get()); }
  bool failed() const noexcept { return status() > 0; }
  size_t warning_count() const noexcept { return qz_result_diagnostic_count(result_.get()); }
  Warning warning(size_t index) const {  // index below warning_count()
    Warning w;
    w.line = static_cast<int64_t>(qz_result_diagnostic_line(result_.get(), index));
    w.more = qz_result_diagnostic_more(result_.get(), index);
    w.what = qz_result_diagnostic_what(result_.get(), index);
    w.text = qz_result_diagnostic(result_.get(), index);
    return w;
  }
  const qz_result* c_result() const noexcept { return result_.get(); }  // for the C calls

 private:
  std::unique_ptr<qz_result, detail::ResultFree> result_;
};

// Converts `input` as the format of `extension` (see lookup_format), and
// hands over the library's result without a copy. Nothing when no format
// has that extension; see Errors above.
inline std::optional<ResultView> convert_view(std::string_view input, std::string_view extension,
                                              const Options& options = {}) {
  const std::optional<std::string> name = detail::c_extension(extension);
  if (!name) return std::nullopt;
  const unsigned flags = (options.crlf ? QZ_CRLF : 0u) | (options.console ? QZ_CONSOLE : 0u);
  qz_result* raw = nullptr;
  const int code = qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), name->c_str(),
                              flags, &raw);
  if (code == QZ_ERR_EXTENSION) return std::nullopt;
  if (code == QZ_ERR_MEMORY) throw std::bad_alloc();
  if (code != QZ_OK) throw Error(code);
  return ResultView(raw);
}

// Converts `input` as the format of `extension` (see lookup_format).
// Nothing when no format has that extension; see Errors above. The output
// is copied into Result::output (convert_view spares the copy).
inline std::optional<Result> convert(std::string_view input, std::string_view extension,
                                     const Options& options = {}) {
  const std::optional<ResultView> view = convert_view(input, extension, options);
  if (!view) return std::nullopt;
  Result result;
  result.output = view->output();
  result.console = view->console();
  result.status = view->status();
  const size_t count = view->warning_count();
  result.warnings.reserve(count);
  for (size_t i = 0; i < count; ++i) result.warnings.push_back(view->warning(i));
  return result;
}

}  // namespace v2
}  // namespace quorvex
