// libFuzzer target for the input stream: the same bytes read from a file
// and from memory must give the same lines at the same positions, before
// and after seeking back, and read writable as read only. One input in sixteen is repeated past the first
// buffer refill, so that reads cross it at varying offsets (the UTF-16
// decoding included, when the input starts with its mark).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/lines.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"
#include "util/text.h"

using namespace quorvex;
using test_support::qfgets;

namespace {

constexpr size_t kLarge = 270 * 1024;  // just past the first refill

struct Kept {
  int64_t pos;
  std::string text;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = [] {
    static std::string p = "/tmp/quorvex-stream-fuzz-" + std::to_string(getpid());
    std::atexit([] { std::remove(p.c_str()); });
    return p;
  }();
  const std::string unit(reinterpret_cast<const char*>(data), size);
  std::string bytes = unit;
  if ((data[0] & 0x1e) == 0)
    while (bytes.size() < kLarge) bytes += unit;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
      fail("cannot write the scratch file");
  }
  // Short limits split long lines into pieces, the readers' limit does not.
  const int32_t limit = bytes.size() > size || data[0] & 1 ? kLineLimit : 1 + data[0] % 97;

  InStream file = InStream::open_file(path);
  InStream memory = InStream::from_memory(bytes);
  if (!file.is_open()) fail("cannot open the scratch file");
  if (file.encoding() != memory.encoding()) fail("encodings differ");

  Report report;
  Lines file_lines(file, report, limit);
  Lines memory_lines(memory, report, limit);
  // Both in step; every so many lines is kept to come back to.
  std::vector<Kept> kept;
  std::vector<std::string> all;
  std::string x, y;
  size_t count = 0;
  for (;;) {
    const int64_t pos = file.tell();
    if (memory.tell() != pos) fail("positions differ");
    const bool got_x = qfgets(x, file_lines);
    if (got_x != qfgets(y, memory_lines)) fail("line counts differ");
    if (!got_x) break;
    if (x != y) fail("lines differ");
    all.push_back(x);
    if (count++ % 61 == 0) kept.push_back({pos, x});
  }
  if (file.error() || memory.error()) fail("read error");

  // Back to lines already read, from the last towards the first, which
  // visits earlier refills; then to the start.
  for (size_t i = kept.size(); i-- > 0;) {
    if (!file.seek(kept[i].pos) || !memory.seek(kept[i].pos)) fail("seek to a line start failed");
    if (file.tell() != kept[i].pos || memory.tell() != kept[i].pos) fail("tell after seek");
    if (!qfgets(x, file_lines) || !qfgets(y, memory_lines)) fail("no line after seek");
    if (x != kept[i].text || y != kept[i].text) fail("line after seek differs");
    if (file.available().substr(0, 1) != memory.available().substr(0, 1)) fail("byte after seek");
  }
  if (!file.seek(0) || !memory.seek(0)) fail("seek to 0 failed");
  size_t again = 0;
  while (qfgets(x, file_lines)) ++again;
  if (again != count) fail("second pass differs");

  // Writable, from a fresh file stream; each line is overwritten once taken,
  // as a reader may do.
  InStream fresh = InStream::open_file(path);
  Lines fresh_lines(fresh, report, limit);
  size_t k = 0;
  for (; auto line = fresh_lines.qfgets_writable(); ++k) {
    const std::string got = std::string(line->text.view()) + (line->ended ? "\n" : "");
    if (k >= all.size() || got != all[k]) fail("line read writable differs");
    for (size_t i = 0; i < line->text.size(); ++i) line->text[i] = '#';
  }
  if (k != all.size()) fail("lines read in place: count differs");
  return 0;
}
