// Runs the real quorvex executable on each fixture folder and compares bytes.
//
// A case is a folder holding:
//   args       the command-line arguments, one per line (may be empty)
//   in/        files copied into a fresh temporary folder before the run
//   expect/    files that must exist after the run, byte for byte
//   stdout     the expected console text
//   stderr     the expected standard error (empty when missing)
//   status     the expected exit status (0 when missing)
// After the run the temporary folder must hold exactly in/ and expect/.
//
// Environment:
//   QUORVEX_E2E_PREFIX   runs the program through another command, for
//                        example an emulator ("wine").
//   QUORVEX_E2E_PROGRAM  the program to test, in place of the one named by
//                        --quorvex (so ctest can run the cases against
//                        another build, such as quorvex.exe).
//   QUORVEX_E2E_CRLF=1   expects a CR LF host's text streams: each "\n" of
//                        the expected console text and of every expected .qz
//                        file becomes "\r\n" (a .qz that in/ already holds
//                        unchanged stays as it is).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/crlf.h"
#include "support/files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

std::string g_program;

using test_support::read_file;

std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::istringstream s(read_file(p));
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> list_tree(const fs::path& root) {
  std::set<std::string> names;
  if (!fs::exists(root)) return names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) names.insert(fs::relative(e.path(), root).generic_string());
  return names;
}

bool crlf_host() {
  const char* v = std::getenv("QUORVEX_E2E_CRLF");
  return v && std::string_view(v) == "1";
}

struct RunResult {
  int status = -1;
  std::string console;
  std::string errors;
};

RunResult run_program(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> argv;
  if (const char* prefix = std::getenv("QUORVEX_E2E_PREFIX"); prefix && *prefix) {
    std::istringstream words(prefix);
    for (std::string w; words >> w;) argv.push_back(w);
  }
  argv.push_back(g_program);
  argv.insert(argv.end(), args.begin(), args.end());
  const test_support::Ran ran = test_support::run_program(std::move(argv), cwd);
  return {ran.signal ? 128 + ran.signal : ran.exit_status, ran.console, ran.errors};
}

class E2E : public ::testing::TestWithParam<std::string> {};

TEST_P(E2E, MatchesFixture) {
  const fs::path dir = fs::path(QUORVEX_E2E_CASES) / GetParam();
  const fs::path work = fs::temp_directory_path() / ("quorvex-e2e-" + std::to_string(getpid())) /
                        std::to_string(std::hash<std::string>{}(GetParam()));
  fs::remove_all(work);
  fs::create_directories(work);
  if (fs::exists(dir / "in")) fs::copy(dir / "in", work, fs::copy_options::recursive);

  const RunResult r = run_program(read_lines(dir / "args"), work);

  const int want_status = fs::exists(dir / "status") ? std::stoi(read_file(dir / "status")) : 0;
  EXPECT_EQ(r.status, want_status);
  const bool crlf = crlf_host();
  const std::string want_console = read_file(dir / "stdout");
  EXPECT_EQ(r.console, crlf ? test_support::crlf(want_console) : want_console);
  const std::string want_errors = fs::exists(dir / "stderr") ? read_file(dir / "stderr") : std::string();
  EXPECT_EQ(r.errors, crlf ? test_support::crlf(want_errors) : want_errors);

  std::set<std::string> want_files = list_tree(dir / "in");
  for (const auto& name : list_tree(dir / "expect")) {
    want_files.insert(name);
    std::string want = read_file(dir / "expect" / name);
    const bool untouched_input = fs::exists(dir / "in" / name) && read_file(dir / "in" / name) == want;
    if (crlf && fs::path(name).extension() == ".qz" && !untouched_input) want = test_support::crlf(want);
    EXPECT_EQ(read_file(work / name), want) << "file " << name;
  }
  EXPECT_EQ(list_tree(work), want_files);
  fs::remove_all(work);
}

std::vector<std::string> find_cases() {
  std::vector<std::string> cases;
  for (const auto& e : fs::recursive_directory_iterator(QUORVEX_E2E_CASES))
    if (e.is_regular_file() && e.path().filename() == "args")
      cases.push_back(fs::relative(e.path().parent_path(), QUORVEX_E2E_CASES).generic_string());
  std::sort(cases.begin(), cases.end());
  return cases;
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return n;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, E2E, ::testing::ValuesIn(find_cases()), case_name);

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--quorvex=")) g_program = fs::absolute(argv[i] + 10).string();
  if (const char* p = std::getenv("QUORVEX_E2E_PROGRAM"); p && *p) g_program = fs::absolute(p).string();
  return RUN_ALL_TESTS();
}
