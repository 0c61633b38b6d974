// The C++ header as a C++17 program includes it (the library's own build is
// C++20): the table, the lookup and a conversion, against the C interface
// that the header stands on.
#include <gtest/gtest.h>

#include <quorvex/quorvex.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

static_assert(__cplusplus < 202002L, "this test is built as C++17");

namespace {

TEST(Cxx17, TableLookupAndConversionOverTheCInterface) {
  const quorvex::FormatTable table = quorvex::format_table();
  ASSERT_EQ(table.size(), qz_format_count());
  size_t i = 0;
  for (const quorvex::FormatInfo& f : table) {
    EXPECT_EQ(f.extension, qz_format_extension(i));
    EXPECT_EQ(f.description, qz_format_description(i));
    EXPECT_EQ(quorvex::lookup_format(f.extension), &table[i]);
    ++i;
  }
  EXPECT_EQ(quorvex::lookup_format("SSA"), &table[8]);
  // The C++ interface takes the extension without its dot, as it always has.
  for (const std::string_view unknown : {std::string_view(".ssa"), std::string_view(""),
                                         std::string_view("ssa\0", 4), std::string_view("txt")}) {
    EXPECT_EQ(quorvex::lookup_format(unknown), nullptr);
    EXPECT_FALSE(quorvex::convert("10,20,\"x\"\n", unknown).has_value());
  }
  EXPECT_EQ(quorvex::version(), qz_version());

  const std::string script = "10,20,\"hello\"\n30,40,no quote\n";
  quorvex::Options options;
  options.crlf = options.console = true;
  const auto r = quorvex::convert(script, "pjs", options);
  ASSERT_TRUE(r.has_value());
  qz_result* c = nullptr;
  ASSERT_EQ(qz_convert(reinterpret_cast<const unsigned char*>(script.data()), script.size(), "pjs",
                       QZ_CRLF | QZ_CONSOLE, &c),
            QZ_OK);
  size_t size = 0;
  const unsigned char* bytes = qz_result_output(c, &size);
  EXPECT_EQ(r->output, std::string(reinterpret_cast<const char*>(bytes), size));
  const char* console = qz_result_console(c, &size);
  EXPECT_EQ(r->console, std::string(console, size));
  EXPECT_NE(r->console.find("hello\r\n"), std::string::npos);
  ASSERT_EQ(r->warnings.size(), 1u);
  EXPECT_EQ(r->warnings[0].line, 2);
  EXPECT_EQ(r->warnings[0].more, 0u);
  EXPECT_EQ(r->warnings[0].what, qz_result_diagnostic_what(c, 0));
  EXPECT_EQ(r->warnings[0].text, "2: warning: " + r->warnings[0].what);
  EXPECT_FALSE(r->failed());
  qz_result_free(c);

  // A text without its NUL: the header hands C a terminated copy.
  const std::string_view padded("pjsx", 3);
  EXPECT_EQ(quorvex::convert(script, padded)->output, quorvex::convert(script, "pjs")->output);
}

TEST(Cxx17, ViewHandsOverTheLibrarysBytesWithoutACopy) {
  const std::string script = "10,20,\"hello\"\n30,40,no quote\n";
  quorvex::Options options;
  options.console = true;
  std::optional<quorvex::ResultView> view = quorvex::convert_view(script, "PJS", options);
  const auto copy = quorvex::convert(script, "PJS", options);
  ASSERT_TRUE(view && copy);
  EXPECT_EQ(view->output(), copy->output);
  EXPECT_EQ(view->console(), copy->console);
  EXPECT_EQ(view->status(), copy->status);
  EXPECT_EQ(view->failed(), copy->failed());
  ASSERT_EQ(view->warning_count(), copy->warnings.size());
  EXPECT_EQ(view->warning(0).text, copy->warnings[0].text);
  EXPECT_EQ(view->warning(0).line, copy->warnings[0].line);
  // The bytes are the C result's own.
  size_t size = 0;
  EXPECT_EQ(static_cast<const void*>(view->output().data()), qz_result_output(view->c_result(), &size));
  EXPECT_FALSE(quorvex::convert_view(script, ".pjs").has_value());

  // Moved away, it reads as empty rather than freeing twice.
  const quorvex::ResultView moved = std::move(*view);
  EXPECT_EQ(moved.output(), copy->output);
  EXPECT_TRUE(view->output().empty());
  EXPECT_EQ(view->warning_count(), 0u);
  EXPECT_EQ(view->status(), QZ_ERR_ARGUMENT);
}

}  // namespace
