// The WebAssembly module is the library's C interface as it stands: this
// file only gives the linker a unit of its own to start from.
#include <quorvex/quorvex.h>
