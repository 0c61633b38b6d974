// libFuzzer target for the scanning shortcuts: strpos against strpos_plain
// and scan_number against scan_number_general, on any text and at any place
// in it; and the Scanner
// against sscanf on the readers' patterns.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/plain.h"
#include "support/scan_model.h"
#include "util/text.h"

using namespace quorvex;
using test_support::strpos_plain;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte splits the rest into a pattern and the text searched.
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view text = all.size() > 4096 ? all.substr(0, 4096) : all;
  const size_t split = std::min<size_t>(data[0] % 24, text.size());
  const std::string_view pattern = text.substr(0, split), hay = text.substr(split);
  for (const bool caseblind : {true, false})
    if (strpos(pattern, hay, caseblind) != strpos_plain(pattern, hay, caseblind)) fail("strpos differs");
  // Every place of the text, one past its end too.
  for (size_t pos = 0; pos <= text.size() + 1; ++pos) {
    const NumberScan fast = scan_number(text, pos), plain = detail::scan_number_general(text, pos);
    if (fast.value != plain.value || fast.end != plain.end || fast.digits != plain.digits)
      fail("scan_number differs");
  }
  if (!test_support::has_long_number(text)) {
    const std::string scanned = test_support::scanner_against_sscanf(text.substr(0, 256));
    if (!scanned.empty()) fail(scanned.c_str());
  }
  return 0;
}
