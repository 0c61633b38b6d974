// libFuzzer target for the line builders: a line made of pieces must hold
// the pieces joined in order with its line feed, whatever the sink (a block
// in memory, a CR LF text file, a real file), also where pieces and lines
// cross the sink's block.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "output/lines.h"
#include "output/output.h"
#include "output/sink.h"
#include "support/crlf.h"
#include "support/plain.h"

using namespace quorvex;
using test_support::clock_text;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes split into pieces at each 0xFF; each run of pieces up to a 0xFE is a line.
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  Sink plain = Sink::memory();
  Sink wide = Sink::memory(true);
  Sink console = Sink::memory();
  Output out(plain, console, true);
  Output out_crlf(wide, console, false);
  std::string want;
  std::vector<std::string_view> pieces;
  size_t from = 0;
  int kind = 0;
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != '\xff' && all[i] != '\xfe') continue;
    pieces.push_back(all.substr(from, i - from));
    from = i + 1;
    if (i < all.size() && all[i] == '\xff' && pieces.size() < 6) continue;
    while (pieces.size() < 6) pieces.push_back({});
    for (Output* o : {&out, &out_crlf}) {
      switch (kind % 4) {
        case 0: put_line(*o, {pieces[0], pieces[1], pieces[2], pieces[3]}); break;
        case 1: put_line(*o, {pieces[0], " ", pieces[1], " ", pieces[2], pieces[3], pieces[4], pieces[5]}); break;
        case 2:
          put_event(*o, pieces[0], Clock::of_tenths(static_cast<int64_t>(pieces[1].size()) * 977 - 500),
                    Clock::of_fields(static_cast<int64_t>(pieces[2].size()), -7, 75, 123), {pieces[3], pieces[4]});
          break;
        default: makecomment(pieces[0], *o); break;
      }
    }
    switch (kind % 4) {
      case 0: want.append(pieces[0]).append(pieces[1]).append(pieces[2]).append(pieces[3]); break;
      case 1:
        want.append(pieces[0]).append(" ").append(pieces[1]).append(" ");
        for (size_t k = 2; k < 6; ++k) want.append(pieces[k]);
        break;
      case 2:
        want.append(pieces[0]).append(clock_text(Clock::of_tenths(static_cast<int64_t>(pieces[1].size()) * 977 - 500)));
        want.append(" ").append(clock_text(Clock::of_fields(static_cast<int64_t>(pieces[2].size()), -7, 75, 123)));
        want.append(" ").append(pieces[3]).append(pieces[4]);
        break;
      default: want.append("# ").append(pieces[0]); break;
    }
    want += '\n';
    ++kind;
    pieces.clear();
  }
  if (plain.take_contents() != want) fail("a line differs from its pieces joined");
  if (console.take_contents() != want) fail("the echo differs from the file");
  if (wide.take_contents() != test_support::crlf(want)) fail("a CR LF line differs from its pieces joined");
  return 0;
}
