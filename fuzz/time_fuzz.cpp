// libFuzzer target for strtotime, timetostr and cmptime (see tests/support/checks.h).
#include <cstdio>
#include <cstdlib>

#include "support/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = quorvex::fuzzing::check_time({reinterpret_cast<const char*>(data), size});
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
