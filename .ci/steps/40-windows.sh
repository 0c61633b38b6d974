#!/usr/bin/env bash
# Windows: cross-builds quorvex.exe and the static library with MinGW-w64,
# runs the end-to-end cases against it under Wine (outputs and console text
# with CR LF line ends; file names in Japanese, accented Latin and with
# blanks among them, given on the command line, by pattern and in response
# files), builds the C program of the library's consumers against the static
# library and has it convert every example as quorvex.exe does (before the
# end-to-end cases), and makes the ZIP package.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
dpkg -s g++-mingw-w64-x86-64-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine wine64)
command -v groff >/dev/null || need+=(groff-base)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake --preset windows
cmake --build --preset windows

# The case runner is a host program: take it from a host build (the release
# build that CI made before this step, unless QUORVEX_HOST_BUILD names another).
host=${QUORVEX_HOST_BUILD:-build/release}
[ -f "$host/CMakeCache.txt" ] || cmake --preset release -B "$host"
cmake --build "$host" --target quorvex_e2e

export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The first start of a prefix takes a while and talks on stderr; keep that out
# of the test log.
if ! wineboot --init >build/windows/wineboot.log 2>&1; then
  cat build/windows/wineboot.log
  exit 1
fi

# The library: a C program linked with libquorvex.a converts every example
# from memory to the bytes quorvex.exe writes (CR LF line ends).
examples=build/windows/library-examples
rm -rf "$examples" && cp -r examples "$examples"
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -pedantic -Werror -Iinclude -o "$examples/consumer.exe" \
  tests/consumers/consumer.c build/windows/libquorvex.a -static -lstdc++
scripts=()
for f in "$examples"/*.*; do
  case "$f" in *.qz|*.exe) ;; *) scripts+=("$(basename "$f")") ;; esac
done
(cd "$examples" && wine "$PWD/../quorvex.exe" "${scripts[@]}" >/dev/null 2>&1) || true
(cd "$examples" && wine consumer.exe --crlf "${scripts[@]}" | tr -d '\r') ||
  { echo "the library converted otherwise than quorvex.exe"; exit 1; }
wineserver -w

# Wine reads the command line in the host's character set: with UTF-8 the
# cases with Japanese and accented file names reach the program as written.
LC_ALL=C.UTF-8 QUORVEX_E2E_PROGRAM="$PWD/build/windows/quorvex.exe" QUORVEX_E2E_PREFIX=wine QUORVEX_E2E_CRLF=1 \
  ctest --test-dir "$host" -R '^Fixtures/E2E\.' --output-on-failure --no-tests=error -j8
wineserver -w

cpack --preset windows
zip=$(ls build/windows/quorvex-*-win64.zip)
cmake -E tar tf "$zip"
