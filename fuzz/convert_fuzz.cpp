// libFuzzer target for the library's interfaces: the input bytes are a
// script, converted as every format through qz_convert and quorvex::convert.
// Each conversion must succeed and hand over exactly what the header and
// the format's reader write for it, the reader's status and its warnings as
// lines without line ends, whose parts (line, text, count) make the lines
// again; CR LF must change the line ends alone; the extension's case and
// leading dot must not matter.
#include <quorvex/quorvex.h>

#include <cstdio>
#include <cstdlib>
#include <quorvex/quorvex.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "library/convert.h"
#include "library/formats.h"
#include "output/sink.h"
#include "util/diagnostics.h"
#include "util/instream.h"
#include "util/text.h"
#include "support/crlf.h"

namespace {

[[noreturn]] void fault(std::string_view extension, std::string_view what) {
  std::fprintf(stderr, "convert as %.*s: %.*s\n", static_cast<int>(extension.size()), extension.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

// The conversion inside the library, beneath its interface.
struct Model {
  std::string output;
  int status;
  std::vector<std::string> lines;
};

Model model(const quorvex::Format& format, std::string_view input) {
  using namespace quorvex;
  InStream in = InStream::from_memory(input);
  Sink file = Sink::memory();
  Sink console = Sink::memory();
  Diagnostics found;
  Model m;
  m.status = convert_stream(format, in, file, console, false, found);
  m.output = file.take_contents();
  m.lines = found.lines("");
  for (std::string& line : m.lines)
    if (!line.empty() && line.back() == '\n') line.pop_back();
  return m;
}

std::string upper(std::string_view s) {
  std::string r;
  for (char c : s) r += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const quorvex::Format& format : quorvex::formats) {
    const std::string extension(format.extension);
    const Model want = model(format, input);

    qz_result* r = nullptr;
    if (qz_convert(data, size, extension.c_str(), 0, &r) != QZ_OK || !r) fault(extension, "qz_convert failed");
    size_t n = 0;
    const unsigned char* bytes = qz_result_output(r, &n);
    const std::string output(reinterpret_cast<const char*>(bytes), n);
    if (output != want.output) fault(extension, "another output than the header and the reader's");
    if (bytes[n] != '\0') fault(extension, "the output is not followed by a NUL byte");
    if (output.find('\0') != std::string::npos) fault(extension, "a NUL byte in the output");
    if (qz_result_status(r) != want.status) fault(extension, "another status than the reader's");
    if (qz_result_diagnostic_count(r) != want.lines.size()) fault(extension, "another number of warnings");
    for (size_t i = 0; i < want.lines.size(); ++i) {
      const char* line = qz_result_diagnostic(r, i);
      if (!line || line != want.lines[i]) fault(extension, "another warning line");
      if (std::string_view(line).find('\n') != std::string_view::npos) fault(extension, "a line end in a warning");
    }
    if (qz_result_diagnostic(r, want.lines.size()) != nullptr) fault(extension, "a warning past the last");
    for (size_t i = 0; i < want.lines.size(); ++i) {
      const long long line = qz_result_diagnostic_line(r, i);
      const size_t more = qz_result_diagnostic_more(r, i);
      const char* what = qz_result_diagnostic_what(r, i);
      if (!what || line < 0 || (line > 0 && more > 0)) fault(extension, "a warning's parts out of range");
      const std::string count = std::to_string(more) + (more == 1 ? " more line: " : " more lines: ");
      const std::string joined = line > 0   ? std::to_string(line) + ": warning: " + what
                                 : more > 0 ? "warning: " + count + what
                                            : std::string("warning: ") + what;
      if (joined != want.lines[i]) fault(extension, "a warning's parts do not make its line");
    }
    qz_result_free(r);

    // With its dot, as a path library gives it: the same bytes.
    const std::string dotted = "." + extension;
    if (qz_convert(data, size, dotted.c_str(), QZ_CONSOLE, &r) != QZ_OK || !r) fault(extension, "the dot refused");
    bytes = qz_result_output(r, &n);
    if (std::string_view(reinterpret_cast<const char*>(bytes), n) != want.output)
      fault(extension, "another output with the dot or the console text");
    qz_result_free(r);

    // The same through C++, with the console text, CR LF and the extension in capitals.
    quorvex::Options options;
    options.crlf = true;
    options.console = true;
    const auto crlf = quorvex::convert(input, upper(extension), options);
    if (!crlf) fault(extension, "convert did not know the extension in capitals");
    if (crlf->output != test_support::crlf(want.output)) fault(extension, "CR LF changed more than the line ends");
    if (crlf->status != want.status || crlf->warnings.size() != want.lines.size())
      fault(extension, "CR LF changed the status or the warnings");
    for (size_t i = 0; i < want.lines.size(); ++i)
      if (crlf->warnings[i].text != want.lines[i]) fault(extension, "another warning from convert");
  }
  return 0;
}
