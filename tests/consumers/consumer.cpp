// An outside C++ program on the installed library (find_package(Quorvex)):
// converts each script named on the command line from memory and compares
// the bytes with the .qz file the quorvex program wrote beside it.
//   consumer SCRIPT...     exit status 0 when every one is the same
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <quorvex/quorvex.hpp>
#include <string>

static std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int main(int argc, char** argv) {
  std::cout << "libquorvex " << quorvex::version() << ", formats:";
  for (const quorvex::FormatInfo& f : quorvex::format_table()) std::cout << " " << f.extension;
  std::cout << "\n";
  int differ = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path script = argv[i];
    const std::string extension = script.extension().string().substr(1);
    const auto result = quorvex::convert(read_all(script), extension);
    if (!result) {
      std::cerr << "consumer: " << script.string() << ": unknown extension\n";
      return 2;
    }
    std::filesystem::path qz = script;
    qz.replace_extension(".qz");
    if (result->output != read_all(qz)) {
      std::cerr << "consumer: " << script.string() << ": not the program's " << qz.string() << "\n";
      differ = 1;
      continue;
    }
    for (const quorvex::Warning& w : result->warnings) std::cout << script.string() << ":" << w.text << "\n";
    std::cout << script.string() << " (" << quorvex::lookup_format(extension)->description << "): "
              << result->output.size() << " bytes, status " << result->status << ", the same as the program's\n";
  }
  return differ;
}
