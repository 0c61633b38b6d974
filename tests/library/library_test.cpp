// The library's interfaces, C++ and C, linked as other programs link them:
// against libquorvex.so (only what it exports). Every bundled example and
// every end-to-end input converts from memory to the bytes, the -v console
// text and the warnings that the program gives for it as a file.
#include <gtest/gtest.h>
#include <quorvex/quorvex.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <quorvex/quorvex.hpp>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/crlf.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

using test_support::read_file;
using test_support::write_file;

// Holds the library against the program itself, run on the same script as a file, and the C
// interface against the C++ one. scripts() collects the inputs, run_program() gives the program's
// output, console text and warnings for one of them, and Convert tests compare these with
// convert() and qz_convert(). The CInterface tests cover bad arguments, indexes past the end and
// the parts of a warning; the thread test compares parallel conversions with lone ones.
// extension_of() drops the dot because the C++ lookup takes an extension without it.
std::string extension_of(const fs::path& path) {
  std::string ext = path.extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

// Every script the project holds with an extension of a format.
std::vector<fs::path> scripts() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(QUORVEX_SOURCE_DIR "/examples")) found.push_back(entry.path());
  for (const auto& entry : fs::recursive_directory_iterator(QUORVEX_SOURCE_DIR "/tests/e2e"))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "in") found.push_back(entry.path());
  // A file without an extension gives "" here, which lookup_format() does not know, so it is
  // dropped as well.
  std::erase_if(found, [](const fs::path& p) { return quorvex::lookup_format(extension_of(p)) == nullptr; });
  // Directory iteration has no set order; sorting makes the runs repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

// What the program gives for one script as a file.
struct ProgramRun {
  // qz is the content of the script.qz that the program writes, console its standard output.
  std::string qz, console;
  std::vector<std::string> warnings;  // standard error's lines about the file, without "NAME:"
};

// Copies the script into a directory of its own, runs the program there through the shell and
// reads back the files it left. The program's exit status is not looked at; only a failure of
// system() itself is, and that gives an empty result. The copy is named script.EXT whatever the
// original was called, so callers can predict the name in the console text.
ProgramRun run_program(const fs::path& script, bool echo) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path dir = fs::path(::testing::TempDir()) / ("library_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string name = "script." + extension_of(script);
  fs::copy_file(script, dir / name);
  // Running inside the directory lets the program be given the bare name, which is then what its
  // messages show. The quotes keep paths with spaces whole.
  const std::string command = "cd '" + dir.string() + "' && '" QUORVEX_PROGRAM "' " + (echo ? "-v " : "") + name +
                              " >stdout 2>stderr";
  ProgramRun run;
  if (std::system(command.c_str()) == -1) return run;
  run.qz = read_file(dir / "script.qz");
  run.console = read_file(dir / "stdout");
  std::istringstream err(read_file(dir / "stderr"));
  // The test for "NAME: " has to come first, since such a line also starts with "NAME:" and would
  // keep its leading space. "script.pjs:2: warning: x" becomes "2: warning: x", and "script.pjs:
  // warning: x" becomes "warning: x", the form of Warning::text. Lines with neither prefix are
  // left out.
  for (std::string line; std::getline(err, line);)
    // "NAME:12: warning: ..." and "NAME: warning: ..." (about the file).
    if (line.starts_with(name + ": ")) run.warnings.push_back(line.substr(name.size() + 2));
    else if (line.starts_with(name + ":")) run.warnings.push_back(line.substr(name.size() + 1));
  fs::remove_all(dir);
  return run;
}

// Reduces the warnings to their full texts, so that two lists compare with one ==, order included.
std::vector<std::string> texts_of(const quorvex::Result& r) {
  std::vector<std::string> texts;
  for (const quorvex::Warning& w : r.warnings) texts.push_back(w.text);
  return texts;
}

TEST(Formats, TableAndLookupAsTheProgramHasThem) {
  const auto table = quorvex::format_table();
  ASSERT_EQ(table.size(), 10u);
  // Joins the extensions, a space after each, so one comparison fixes both their spelling and
  // their order. The order matters because the indexes are used elsewhere: counting from 0, tt is
  // 1, ssa is 8 and sub is 9.
  std::string extensions;
  for (const quorvex::FormatInfo& f : table) extensions += std::string(f.extension) + " ";
  EXPECT_EQ(extensions, "tts tt pjs tim pan sb zeg scr ssa sub ");
  EXPECT_EQ(table[8].description, "SubStation Alpha");
  EXPECT_EQ(table[1].description, "Old-TurboTitle");
  EXPECT_EQ(quorvex::lookup_format("ssa"), &table[8]);
  EXPECT_EQ(quorvex::lookup_format("SSA"), &table[8]);
  EXPECT_EQ(quorvex::lookup_format("sSa"), &table[8]);
  EXPECT_EQ(quorvex::lookup_format("tt"), &table[1]);
  // "ss" and "ssaa" rule out matching by prefix, "ssa " rules out trimming, and ".ssa" shows that
  // the C++ lookup does not drop a dot.
  for (const char* unknown : {"", ".ssa", "ss", "ssaa", "txt", "qz", "ssa "})
    EXPECT_EQ(quorvex::lookup_format(unknown), nullptr) << unknown;
  EXPECT_EQ(quorvex::version(), "2.6c");
  EXPECT_STREQ(qz_version(), "2.6c");
  // In C++20 the table is a span, as it was before it was a view of its own.
  const std::span<const quorvex::FormatInfo> span = quorvex::format_table();
  EXPECT_EQ(span.data(), table.data());
  EXPECT_EQ(span.size(), table.size());
}

// Each script is converted five times: by the program without and with -v, once by the C++
// interface with the console text, and twice by the C interface. One C++ result serves for both
// program runs, because the console text is added to the result without changing the output or the
// warnings.
TEST(Convert, EveryScriptAsTheProgramConvertsIt) {
  const std::vector<fs::path> all = scripts();
  // Guards against a listing that finds few or no files, with which the loop would prove little.
  ASSERT_GE(all.size(), 60u);
  for (const fs::path& script : all) {
    SCOPED_TRACE(script.string());
    const std::string input = read_file(script);
    const ProgramRun quiet = run_program(script, false);
    const ProgramRun echoed = run_program(script, true);
    quorvex::Options options;
    options.console = true;
    const std::optional<quorvex::Result> r = quorvex::convert(input, extension_of(script), options);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->output, quiet.qz);
    EXPECT_EQ(texts_of(*r), quiet.warnings);
    // The console shows "Converting ... NAME", the echo, maybe "Error in file!".
    const std::string converting = "\nConverting " +
                                   std::string(quorvex::lookup_format(extension_of(script))->description) +
                                   " script script." + extension_of(script) + "\n";
    // A failed file ends the run with a line of its own.
    const std::string verdict = r->status != 0 ? "Error in file!\n" : "";
    // The two endings have different conditions: the verdict above follows any nonzero status,
    // this closing line only failed().
    const std::string last = r->failed() ? "\nSome file(s) may have failed to convert properly.\n" : "";
    // r->console is just the echoed script text. The lines around it belong to the program, so
    // they are built here, in the order in which it prints them. The quiet run must show the same
    // lines with the echo left out.
    EXPECT_EQ(converting + r->console + verdict + last, echoed.console);
    EXPECT_EQ(converting + verdict + last, quiet.console);

    // The C interface hands over the same bytes and lines; with QZ_CONSOLE
    // the console text too, and with the extension as a path library gives it.
    for (const unsigned flags : {0u, QZ_CONSOLE}) {
      SCOPED_TRACE(flags);
      qz_result* c = nullptr;
      // The C interface takes an extension with or without a leading dot; using one form for each
      // flag setting covers both on every script.
      const std::string extension = flags != 0 ? "." + extension_of(script) : extension_of(script);
      ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), extension.c_str(),
                           flags, &c),
                QZ_OK);
      size_t size = 0;
      const unsigned char* bytes = qz_result_output(c, &size);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), quiet.qz);
      EXPECT_EQ(qz_result_status(c), r->status);
      std::vector<std::string> lines;
      for (size_t i = 0; i < qz_result_diagnostic_count(c); ++i) lines.push_back(qz_result_diagnostic(c, i));
      EXPECT_EQ(lines, quiet.warnings);
      const char* console = qz_result_console(c, &size);
      // The pointer must be valid without QZ_CONSOLE too: the text is then empty, not NULL.
      ASSERT_NE(console, nullptr);
      EXPECT_EQ(console[size], '\0');
      // With flags 0 the size is 0, so the sum comes down to the quiet run's text.
      EXPECT_EQ(converting + std::string(console, size) + verdict + last, flags != 0 ? echoed.console : quiet.console);
      qz_result_free(c);
    }
  }
}

// Converts each script with LF and with CR LF and derives the expected CR LF text from the LF one,
// so the option may change line ends and nothing else.
TEST(Convert, CrLfEndsEveryLineOfTheOutputAndTheConsole) {
  for (const fs::path& script : scripts()) {
    SCOPED_TRACE(script.string());
    const std::string input = read_file(script);
    quorvex::Options lf, crlf_options;
    lf.console = crlf_options.console = true;
    crlf_options.crlf = true;
    const auto a = quorvex::convert(input, extension_of(script), lf);
    const auto b = quorvex::convert(input, extension_of(script), crlf_options);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->output, test_support::crlf(a->output));
    EXPECT_EQ(b->console, test_support::crlf(a->console));
    // The warning texts carry no line ends, so the option must leave them alone.
    EXPECT_EQ(texts_of(*b), texts_of(*a));

    qz_result* c = nullptr;
    // QZ_CONSOLE is not set here although b had the console text; the output must be the same
    // either way.
    ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                         extension_of(script).c_str(), QZ_CRLF, &c),
              QZ_OK);
    size_t size = 0;
    const unsigned char* bytes = qz_result_output(c, &size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), b->output);
    qz_result_free(c);
  }
}

TEST(Convert, StatusAsTheReadersReturnIt) {
  // status is the exact number expected from convert(). The program's console only tells zero from
  // nonzero, so the number has to be stated here.
  struct Case {
    const char* name;
    const char* extension;
    std::string_view input;
    int status;
  };
  // A status is more than a yes or no: the tts input with two bad lines gives 2 and the zeg event
  // gives 5. A pjs line without quotes is kept as a comment and leaves the status at 0.
  const Case cases[] = {
      {"empty input", "ssa", "", 0},
      {"good pjs", "pjs", "10,20,\"hello\"\n", 0},
      {"pjs line kept as a comment", "pjs", "10,20,hello\n", 0},
      {"tts: two bad event lines", "tts", "1:00,x\n2:00\n0:00:01.00,0:00:02.00,x hi\n", 2},
      {"sb ending inside a record", "sb", "a\nb\nc\n", 1},
      {"zeg event naming no style", "zeg", "E 1 2 nostyle hello\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = quorvex::convert(c.input, c.extension);
    ASSERT_TRUE(r.has_value());
    // Writes the input to a file for the program. run_program() works on its own copy, so the file
    // can be removed straight after the run.
    const ProgramRun program = [&] {
      const fs::path script = fs::path(::testing::TempDir()) / (std::string("status.") + c.extension);
      write_file(script, c.input);
      ProgramRun run = run_program(script, false);
      fs::remove(script);
      return run;
    }();
    EXPECT_EQ(r->output, program.qz);
    // failed() and a nonzero status must both agree with the program's verdict; the statuses
    // expected above are zero or positive, where the two mean the same.
    EXPECT_EQ(r->failed(), program.console.find("Error in file!") != std::string::npos);
    EXPECT_EQ(r->status != 0, program.console.find("Error in file!") != std::string::npos);
    if (c.status >= 0) {
      EXPECT_EQ(r->status, c.status);
    }
  }
}

TEST(Convert, WarningsWithTheirLinesKindsAndCounts) {
  // Five timed lines without a double quote: three named, two counted.
  std::string input;
  // Gives "10,15,text", "20,25,text" and so on up to "50,55,text".
  for (int i = 1; i <= 5; ++i) input += std::to_string(i * 10) + "," + std::to_string(i * 10 + 5) + ",text\n";
  const auto r = quorvex::convert(input, "pjs");
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->warnings.size(), 4u);
  const std::string what = r->warnings[0].what;
  ASSERT_FALSE(what.empty());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r->warnings[i].line, static_cast<int64_t>(i + 1));
    EXPECT_EQ(r->warnings[i].more, 0u);
    EXPECT_EQ(r->warnings[i].what, what);
    EXPECT_EQ(r->warnings[i].text, std::to_string(i + 1) + ": warning: " + what);
  }
  // The counting warning belongs to no single line, so its line is 0 and its text starts at
  // "warning:" without a number.
  EXPECT_EQ(r->warnings[3].line, 0);
  EXPECT_EQ(r->warnings[3].more, 2u);
  EXPECT_EQ(r->warnings[3].what, what);
  EXPECT_EQ(r->warnings[3].text, "warning: 2 more lines: " + what);

  // UTF-16 without a mark: a warning about the whole file.
  const std::string utf16("1\0" "0\0" ",\0" "2\0" "0\0" ",\0" "\"\0" "h\0" "i\0" "\"\0" "\n\0", 22);
  // The input is 11 characters of 2 bytes, 22 bytes in all. The length is passed because the text
  // holds NULs, and the literal is cut into pieces because a digit right after \0 would be read as
  // part of the same octal escape.
  const auto u = quorvex::convert(utf16, "PJS");
  ASSERT_TRUE(u.has_value());
  ASSERT_FALSE(u->warnings.empty());
  EXPECT_EQ(u->warnings[0].line, 0);
  EXPECT_EQ(u->warnings[0].text, "warning: no byte order mark: read as UTF-16 little-endian");
  // In the raw input a NUL stands between h and i, so finding "hi" shows that the text was
  // decoded.
  EXPECT_NE(u->output.find("hi"), std::string::npos);

  // No line in the C interface ends in a line end.
  qz_result* c = nullptr;
  ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), "pjs", 0, &c), QZ_OK);
  ASSERT_EQ(qz_result_diagnostic_count(c), 4u);
  // The C++ texts were compared in full above and have no line end, so equality proves the same
  // for the C ones.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(qz_result_diagnostic(c, i), r->warnings[i].text);
  EXPECT_EQ(qz_result_diagnostic(c, 4), nullptr);
  qz_result_free(c);
}

TEST(Convert, UnknownExtensions) {
  EXPECT_FALSE(quorvex::convert("10,20,\"x\"\n", "txt").has_value());
  EXPECT_FALSE(quorvex::convert("10,20,\"x\"\n", ".pjs").has_value());
  EXPECT_FALSE(quorvex::convert("10,20,\"x\"\n", "").has_value());
  qz_result* r = reinterpret_cast<qz_result*>(&r);  // anything but NULL
  EXPECT_EQ(qz_convert(reinterpret_cast<const unsigned char*>("x"), 1, "txt", 0, &r), QZ_ERR_EXTENSION);
  // r held a non-NULL value before the call, so NULL here shows that a refused conversion
  // overwrites the pointer.
  EXPECT_EQ(r, nullptr);
  // NULL with 0 bytes counts as an empty input, so it is the empty extension that is refused, not
  // the argument.
  EXPECT_EQ(qz_convert(nullptr, 0, "", 0, &r), QZ_ERR_EXTENSION);
  EXPECT_EQ(r, nullptr);
}

TEST(CInterface, NullArgumentsGiveErrorsNotCrashes) {
  const unsigned char byte = 'x';
  qz_result* r = reinterpret_cast<qz_result*>(&r);
  EXPECT_EQ(qz_convert(&byte, 1, "ssa", 0, nullptr), QZ_ERR_ARGUMENT);
  // NULL input is an error only together with a size above 0; the same call with 0 bytes succeeds
  // further down.
  EXPECT_EQ(qz_convert(nullptr, 1, "ssa", 0, &r), QZ_ERR_ARGUMENT);
  EXPECT_EQ(r, nullptr);
  // The call before left r NULL, so it is set again; otherwise the next check could not tell
  // whether the call wrote to it.
  r = reinterpret_cast<qz_result*>(&r);
  EXPECT_EQ(qz_convert(&byte, 1, nullptr, 0, &r), QZ_ERR_ARGUMENT);
  EXPECT_EQ(r, nullptr);
  // A flag this version does not know is refused, not ignored.
  EXPECT_EQ(qz_convert(&byte, 1, "ssa", 4, &r), QZ_ERR_ARGUMENT);
  // A known flag beside it must not hide an unknown bit, here the highest one of a 32-bit value.
  EXPECT_EQ(qz_convert(&byte, 1, "ssa", QZ_CRLF | 0x80000000u, &r), QZ_ERR_ARGUMENT);
  EXPECT_EQ(r, nullptr);

  // Starts at 99 so that the 0 expected below can only come from the call.
  size_t size = 99;
  EXPECT_EQ(qz_result_output(nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(qz_result_output(nullptr, nullptr), nullptr);
  EXPECT_EQ(qz_result_status(nullptr), QZ_ERR_ARGUMENT);
  EXPECT_EQ(qz_result_diagnostic_count(nullptr), 0u);
  EXPECT_EQ(qz_result_diagnostic(nullptr, 0), nullptr);
  qz_result_free(nullptr);

  // An empty input may be NULL: the header alone.
  ASSERT_EQ(qz_convert(nullptr, 0, "SSA", 0, &r), QZ_OK);
  ASSERT_NE(r, nullptr);
  // Without a place for the size no bytes are handed out, even for a good result.
  EXPECT_EQ(qz_result_output(r, nullptr), nullptr);
  const unsigned char* bytes = qz_result_output(r, &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), quorvex::convert("", "ssa")->output);
  // The closing NUL lies just past the counted bytes and is there for an empty input too.
  EXPECT_EQ(bytes[size], '\0');
  EXPECT_EQ(qz_result_status(r), 0);
  EXPECT_EQ(qz_result_diagnostic_count(r), 0u);
  qz_result_free(r);
}

TEST(CInterface, FormatTableAndLookup) {
  const auto table = quorvex::format_table();
  ASSERT_EQ(qz_format_count(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(qz_format_extension(i), table[i].extension);
    EXPECT_EQ(qz_format_description(i), table[i].description);
  }
  EXPECT_EQ(qz_format_extension(table.size()), nullptr);
  EXPECT_EQ(qz_format_description(table.size()), nullptr);
  // The largest size_t: an index far past the end must be refused like the first one past it.
  EXPECT_EQ(qz_format_extension(static_cast<size_t>(-1)), nullptr);

  struct Case {
    const char* extension;
    int index;
  };
  // One leading dot is dropped and the case of letters is ignored, so ".SsA" is index 8. Nothing
  // else is forgiven: "." leaves an empty name, "..ssa" still has a dot after the first is gone,
  // and a space or a trailing dot makes the name unknown.
  const Case cases[] = {
      {"ssa", 8},  {".ssa", 8}, {"SSA", 8}, {".SsA", 8}, {"tt", 1},  {".tt", 1}, {"sub", 9},
      {"", QZ_ERR_EXTENSION},     {".", QZ_ERR_EXTENSION},    {"..ssa", QZ_ERR_EXTENSION},
      {"ssa.", QZ_ERR_EXTENSION}, {" ssa", QZ_ERR_EXTENSION}, {"ssa ", QZ_ERR_EXTENSION},
      {"ss", QZ_ERR_EXTENSION},   {"txt", QZ_ERR_EXTENSION},  {".qz", QZ_ERR_EXTENSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(qz_format_find(c.extension), c.index);
    qz_result* r = nullptr;
    // qz_convert() must accept exactly the spellings that qz_format_find() accepts. The input is
    // empty, so the extension alone decides the outcome.
    EXPECT_EQ(qz_convert(nullptr, 0, c.extension, 0, &r), c.index >= 0 ? QZ_OK : QZ_ERR_EXTENSION);
    EXPECT_EQ(r != nullptr, c.index >= 0);
    // r is NULL for the refused spellings, which qz_result_free() takes.
    qz_result_free(r);
  }
  EXPECT_EQ(qz_format_find(nullptr), QZ_ERR_ARGUMENT);
}

TEST(CInterface, WarningPartsAndConsoleOfEachResult) {
  // Five timed lines without a double quote: three named, two counted.
  std::string input;
  for (int i = 1; i <= 5; ++i) input += std::to_string(i * 10) + "," + std::to_string(i * 10 + 5) + ",text\n";
  qz_result* c = nullptr;
  ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), ".PJS",
                       QZ_CONSOLE | QZ_CRLF, &c),
            QZ_OK);
  ASSERT_EQ(qz_result_diagnostic_count(c), 4u);
  // Copied into a string, so the later comparisons go by content and not by pointer.
  const std::string what = qz_result_diagnostic_what(c, 0);
  ASSERT_FALSE(what.empty());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(qz_result_diagnostic_line(c, i), static_cast<long long>(i + 1));
    EXPECT_EQ(qz_result_diagnostic_more(c, i), 0u);
    EXPECT_EQ(qz_result_diagnostic_what(c, i), what);
    EXPECT_EQ(qz_result_diagnostic(c, i), std::to_string(i + 1) + ": warning: " + what);
  }
  EXPECT_EQ(qz_result_diagnostic_line(c, 3), 0);
  EXPECT_EQ(qz_result_diagnostic_more(c, 3), 2u);
  EXPECT_EQ(qz_result_diagnostic_what(c, 3), what);
  EXPECT_EQ(qz_result_diagnostic_line(c, 4), -1);
  EXPECT_EQ(qz_result_diagnostic_what(c, 4), nullptr);
  EXPECT_EQ(qz_result_diagnostic_more(c, 4), 0u);
  // The console text ends its lines as the output does.
  size_t size = 0;
  // Built from the pointer alone, the string stops at the first NUL. Its length equals size only
  // if the text has no NUL inside and one right after its end.
  const std::string console = qz_result_console(c, &size);
  EXPECT_EQ(console.size(), size);
  EXPECT_NE(console.find("text\r\n"), std::string::npos);
  // The first LF must be the second half of the first CR LF; a bare LF before it would be found at
  // a smaller index.
  EXPECT_EQ(console.find("\n"), console.find("\r\n") + 1);
  qz_result_free(c);

  // Every new call is safe on NULL.
  EXPECT_EQ(qz_result_diagnostic_line(nullptr, 0), -1);
  EXPECT_EQ(qz_result_diagnostic_what(nullptr, 0), nullptr);
  EXPECT_EQ(qz_result_diagnostic_more(nullptr, 0), 0u);
  size = 99;
  EXPECT_EQ(qz_result_console(nullptr, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(qz_result_console(nullptr, nullptr), nullptr);

  // Without QZ_CONSOLE: an empty text, not NULL.
  ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), "pjs", 0, &c), QZ_OK);
  size = 99;
  const char* none = qz_result_console(c, &size);
  // A missing console text is an empty string with size 0, while NULL is kept for a NULL result or
  // a NULL size pointer.
  ASSERT_NE(none, nullptr);
  EXPECT_STREQ(none, "");
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(qz_result_console(c, nullptr), nullptr);
  qz_result_free(c);
}

TEST(CInterface, VersionMacrosAreTheLibrarys) {
  // The macros are fixed when this test is compiled and qz_version() answers from the linked
  // library, so a header and a library of different versions fail here.
  EXPECT_STREQ(qz_version(), QZ_VERSION_TEXT);
  EXPECT_EQ(std::to_string(QZ_VERSION_MAJOR) + "." + std::to_string(QZ_VERSION_MINOR) + QZ_VERSION_LETTER,
            QZ_VERSION_TEXT);
}

TEST(CInterface, ErrorTexts) {
  EXPECT_STREQ(qz_strerror(QZ_OK), "no error");
  // Mixes the known error codes with values that are none, including both ends of the 16-bit
  // range; each must give a text that is not empty.
  for (int code : {QZ_ERR_ARGUMENT, QZ_ERR_EXTENSION, QZ_ERR_MEMORY, -1, 1, -32768, 32767}) {
    ASSERT_NE(qz_strerror(code), nullptr);
    EXPECT_GT(std::string_view(qz_strerror(code)).size(), 0u);
  }
  EXPECT_STRNE(qz_strerror(QZ_ERR_ARGUMENT), qz_strerror(QZ_ERR_EXTENSION));
  EXPECT_STRNE(qz_strerror(QZ_ERR_EXTENSION), qz_strerror(QZ_ERR_MEMORY));
  // Being negative does not make a number an error code: -1 gets the text for unknown ones.
  EXPECT_STREQ(qz_strerror(-1), "unknown error code");
  // No error code is a status a reader can return.
  for (int code : {QZ_ERR_ARGUMENT, QZ_ERR_EXTENSION, QZ_ERR_MEMORY}) EXPECT_LT(code, -32768);
}

// Different scripts in 8 threads at once, each many times: every conversion
// gives the bytes of a lone one (run under ThreadSanitizer in CI).
TEST(Threads, EightAtOnceGiveTheBytesOfOneAtATime) {
  // An input with the result of converting it before the threads start, which they only read.
  struct Job {
    std::string input, extension;
    quorvex::Result alone;
  };
  std::vector<Job> jobs;
  for (const fs::path& script : scripts()) {
    Job job{read_file(script), extension_of(script), {}};
    quorvex::Options options;
    options.console = true;
    // The optional is taken without a test because scripts() keeps only files whose extension
    // lookup_format() knows.
    job.alone = *quorvex::convert(job.input, job.extension, options);
    jobs.push_back(std::move(job));
  }
  constexpr int kThreads = 8;
  // One counter per thread, sized before the threads start and not resized, so no two threads
  // write to the same element and no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Thread t takes the indexes t, t + 8, t + 16 and so on below twice the number of jobs, so
      // in each round the threads together convert every script twice. With 60 jobs, script 0
      // comes up in round 0 at index 0 in thread 0 and at index 60 in thread 4.
      for (int round = 0; round < 4; ++round)
        for (size_t i = static_cast<size_t>(t); i < jobs.size() * 2; i += kThreads) {
          // Adding the round moves each thread on by one script, so the rounds do not repeat the
          // same pairing of threads and scripts.
          const Job& job = jobs[(i + static_cast<size_t>(round)) % jobs.size()];
          // Even rounds use the C++ interface with the console text, odd rounds the C interface
          // without it, which therefore has no console text to compare.
          if (round % 2 == 0) {
            quorvex::Options options;
            options.console = true;
            const auto r = quorvex::convert(job.input, job.extension, options);
            if (!r || r->output != job.alone.output || r->console != job.alone.console ||
                r->status != job.alone.status || texts_of(*r) != texts_of(job.alone))
              ++mismatches[static_cast<size_t>(t)];
          } else {
            qz_result* c = nullptr;
            if (qz_convert(reinterpret_cast<const unsigned char*>(job.input.data()), job.input.size(),
                           job.extension.c_str(), 0, &c) != QZ_OK) {
              ++mismatches[static_cast<size_t>(t)];
              // A refused conversion leaves no result to read or free, so the loop goes straight
              // to the next script.
              continue;
            }
            size_t size = 0;
            const unsigned char* bytes = qz_result_output(c, &size);
            // The bytes are compared through a view while c still owns them; freeing c has to come
            // after this. Of the warnings only the number is compared here, their texts in the
            // even rounds.
            if (std::string_view(reinterpret_cast<const char*>(bytes), size) != job.alone.output ||
                qz_result_diagnostic_count(c) != job.alone.warnings.size())
              ++mismatches[static_cast<size_t>(t)];
            qz_result_free(c);
          }
        }
    });
  // The counters may be read only after all threads have ended, and jobs, which they use by
  // reference, must last until then.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
