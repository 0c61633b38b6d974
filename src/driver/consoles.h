// Where one file's report goes: the console text and standard error. The
// run's own streams, or, with several jobs, the file's buffers, which the
// run writes out in argument order.
#pragma once

#include <string>
#include <string_view>

#include "driver/quote.h"
#include "output/sink.h"

namespace quorvex {

struct Consoles {
  Sink* out;  // the console text (standard error too, in a filter run)
  Sink* err;  // standard error

  // "quorvex: NAME: reason" on standard error, NAME quoted if it must be.
  void fault(std::string_view name, std::string_view reason) {
    err->write("quorvex: ");
    err->write(shown_name(name));
    err->write(": ");
    err->write(reason);
    err->write("\n");
    err->flush();
  }
};

}  // namespace quorvex
