// libFuzzer target for one reader entry point, named at build time by
// FUZZ_TARGET (see tests/support/checks.h): the input bytes are the script.
#include <cstdio>
#include <cstdlib>

#include "support/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const quorvex::fuzzing::ReaderTarget* target = quorvex::fuzzing::find_reader(FUZZ_TARGET);
  if (!target) std::abort();
  const std::string fault =
      quorvex::fuzzing::check_reader(*target, {reinterpret_cast<const char*>(data), size});
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
