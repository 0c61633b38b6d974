// line_copy IN OUT: reads IN line by line through the line reader, as the
// readers do, and writes each line through a Sink, as a reader that changes
// nothing would. Its time is what
// the shared input and output paths cost before any reader work; the
// whole-process benchmark prints it beside cat's.
#include <cstdio>
#include <string>

#include "output/sink.h"
#include "util/instream.h"
#include "util/lines.h"
#include "util/report.h"

int main(int argc, char** argv) {
  using namespace quorvex;
  if (argc != 3) {
    std::fputs("usage: line_copy IN OUT\n", stderr);
    return 2;
  }
  InStream in = InStream::open_file(argv[1]);
  Sink out = Sink::create_file(argv[2]);
  if (!in.is_open() || !out.is_open()) return 1;
  Report report;
  Lines lines(in, report);
  while (auto line = lines.qfgets()) {
    out.write(line->text);
    if (line->ended) out.write("\n");
  }
  return out.close() && !in.error() ? 0 : 1;
}
