// The names the quorvex program calls inside libquorvex.so.1 where it is
// linked against it (QUORVEX_SHARED_PROGRAM, as the Debian packages are):
// the conversion of a file, its streams and sinks, and the few helpers the
// driver shares with the library. They are visible outside the library only
// under the version node QUORVEX_PRIVATE_<version>, which that build alone
// adds and no other program may use; every other build keeps them local.
// Everything else in the library stays hidden.
#pragma once

#if defined(__GNUC__) && !defined(_WIN32)
#define QUORVEX_PROGRAM_API __attribute__((visibility("default")))
#else
#define QUORVEX_PROGRAM_API
#endif
