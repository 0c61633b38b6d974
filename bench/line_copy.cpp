// line_copy IN OUT: reads IN line by line with qfgets, in place as the
// readers do, and writes each line through a Sink, as a reader that changes
// nothing would. Its time is what
// the shared input and output paths cost before any reader work; the
// whole-process benchmark prints it beside cat's.
#include <cstdio>
#include <string>

#include "util/instream.h"
#include "output/sink.h"
#include "util/text.h"

int main(int argc, char** argv) {
  using namespace quorvex;
  if (argc != 3) {
    std::fputs("usage: line_copy IN OUT\n", stderr);
    return 2;
  }
  InStream in = InStream::open_file(argv[1]);
  Sink out = Sink::create_file(argv[2]);
  if (!in.is_open() || !out.is_open()) return 1;
  std::string spare;
  LineRef lin;
  while (qfgets(lin, spare, kLineLimit, in)) out.write(lin);
  return out.close() && !in.error() ? 0 : 1;
}
