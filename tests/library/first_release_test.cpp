// A program built against the first release's C++ header
// (tests/consumers/old), linked against today's libquorvex.so.1: the four
// functions that header declares are the library's own, and must give what
// today's C interface gives, field for field, on every bundled example and
// end-to-end input, with and without CR LF and the console text.
#include <gtest/gtest.h>
#include <quorvex/quorvex.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "consumers/old/quorvex/quorvex.hpp"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Runs the same inputs through the older C++ header and the C interface and compares the answers.
// scripts() gathers the inputs: what lies directly in examples, and under tests/e2e the files
// whose own directory is named "in", less those whose extension qz_format_find() refuses. The
// conversion test takes each of them through four flag settings, while the other test covers the
// format table, the lookup and the version. Sorting gives the runs a fixed order, since directory
// iteration has none.
std::vector<fs::path> scripts() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(QUORVEX_SOURCE_DIR "/examples")) found.push_back(entry.path());
  for (const auto& entry : fs::recursive_directory_iterator(QUORVEX_SOURCE_DIR "/tests/e2e"))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "in") found.push_back(entry.path());
  std::erase_if(found, [](const fs::path& p) {
    return p.extension().empty() || qz_format_find(p.extension().string().c_str()) < 0;
  });
  std::sort(found.begin(), found.end());
  return found;
}

// Entries are compared by address: lookup_format() must return a pointer into the table that
// format_table() shows, whatever the letters' case.
TEST(FirstRelease, TableLookupAndVersion) {
  const std::span<const quorvex::FormatInfo> table = quorvex::format_table();
  // The loop uses its index on both tables, so a difference in size stops the test first.
  ASSERT_EQ(table.size(), qz_format_count());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].extension, qz_format_extension(i));
    EXPECT_EQ(table[i].description, qz_format_description(i));
    EXPECT_EQ(quorvex::lookup_format(table[i].extension), &table[i]);
  }
  EXPECT_EQ(quorvex::lookup_format("SSA"), &table[8]);
  EXPECT_EQ(quorvex::lookup_format("Tt"), &table[1]);
  // As the first release took it: without the dot.
  for (const std::string_view unknown : {std::string_view(".ssa"), std::string_view(""),
                                         std::string_view("ssa\0", 4), std::string_view("txt")}) {
    EXPECT_EQ(quorvex::lookup_format(unknown), nullptr);
    EXPECT_FALSE(quorvex::convert("10,20,\"x\"\n", unknown).has_value());
  }
  EXPECT_EQ(quorvex::version(), qz_version());
}

TEST(FirstRelease, ConvertGivesWhatTheCInterfaceGives) {
  const std::vector<fs::path> all = scripts();
  // Without a floor on the count, an empty listing would let the loop pass with nothing converted.
  ASSERT_GE(all.size(), 60u);
  for (const fs::path& script : all) {
    const std::string input = test_support::read_file(script);
    // Drops the dot, which this C++ interface refuses. scripts() left out files without an
    // extension, so there is a character to skip.
    const std::string extension = script.extension().string().substr(1);
    for (const unsigned flags : {0u, unsigned{QZ_CRLF}, unsigned{QZ_CONSOLE}, unsigned{QZ_CRLF | QZ_CONSOLE}}) {
      SCOPED_TRACE(script.string() + " flags " + std::to_string(flags));
      // The options go by position, CR LF first and the console text second: QZ_CONSOLE alone
      // gives {false, true}.
      const std::optional<quorvex::Result> got =
          quorvex::convert(input, extension, {(flags & QZ_CRLF) != 0, (flags & QZ_CONSOLE) != 0});
      qz_result* raw = nullptr;
      ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(input.data()), input.size(), extension.c_str(),
                           flags, &raw),
                QZ_OK);
      // Owns raw from here on, so the result is freed after each flag setting and also when an
      // ASSERT below leaves the test early.
      const std::unique_ptr<qz_result, void (*)(qz_result*)> freed(raw, qz_result_free);
      const qz_result* want = raw;
      ASSERT_TRUE(got.has_value());
      size_t size = 0;
      const unsigned char* output = qz_result_output(want, &size);
      EXPECT_EQ(got->output, std::string_view(reinterpret_cast<const char*>(output), size));
      const char* console = qz_result_console(want, &size);
      EXPECT_EQ(got->console, std::string_view(console, size));
      EXPECT_EQ(got->status, qz_result_status(want));
      // failed() stands for a status above zero, not merely a nonzero one.
      EXPECT_EQ(got->failed(), qz_result_status(want) > 0);
      ASSERT_EQ(got->warnings.size(), qz_result_diagnostic_count(want));
      for (size_t i = 0; i < got->warnings.size(); ++i) {
        EXPECT_EQ(got->warnings[i].line, qz_result_diagnostic_line(want, i));
        EXPECT_EQ(got->warnings[i].more, qz_result_diagnostic_more(want, i));
        EXPECT_EQ(got->warnings[i].what, qz_result_diagnostic_what(want, i));
        EXPECT_EQ(got->warnings[i].text, qz_result_diagnostic(want, i));
      }
    }
  }
}

}  // namespace
