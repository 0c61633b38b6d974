#include "driver/formats.h"
#include "driver/writer.h"
#include "util/instream.h"

namespace quorvex {

// Not converted yet: writes nothing beyond the header.
int16_t translate_SB(InStream&, Output&) { return 0; }

}  // namespace quorvex
