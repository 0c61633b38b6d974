#!/usr/bin/env bash
# Windows: cross-builds quorvex.exe and the static library with MinGW-w64,
# runs the end-to-end cases against it under Wine (outputs and console text
# with CR LF line ends; file names in Japanese, accented Latin and with
# blanks among them, given on the command line, by pattern and in response
# files), builds the C program of the library's consumers against the static
# library and has it convert every example as quorvex.exe does (before the
# end-to-end cases), and makes the ZIP packages: the developer ZIP's
# headers and libraries build the same C program twice, with the static
# library and with the DLL, and each converts every example as quorvex.exe
# does; quorvex.exe and the DLL show their version resource.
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

# The developer ZIP, unpacked as a developer would: a C program built
# against its files alone, once with libquorvex.a and once with the DLL's
# import library (the DLL beside it), converts every example as quorvex.exe
# does. The DLL exports the qz_ functions alone and needs no DLL of MinGW.
cpack --preset windows >/dev/null
devzip=$(ls build/windows/quorvex-*-win64-dev.zip)
dev=build/windows/dev-zip
rm -rf "$dev" && mkdir -p "$dev"
(cd "$dev" && cmake -E tar xf "../$(basename "$devzip")")
root=$(ls -d "$dev"/quorvex-*-win64)
for f in include/quorvex/quorvex.h include/quorvex/quorvex.hpp lib/libquorvex.a lib/libquorvex.dll.a \
         bin/libquorvex-1.dll LICENSE.txt; do
  [ -f "$root/$f" ] || { echo "the developer ZIP lacks $f"; exit 1; }
done
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -pedantic -Werror -I"$root/include" \
  -o "$examples/zip_static.exe" tests/consumers/consumer.c "$root/lib/libquorvex.a" -static -lstdc++
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -pedantic -Werror -I"$root/include" \
  -o "$examples/zip_dll.exe" tests/consumers/consumer.c -L"$root/lib" -lquorvex.dll
cp "$root/bin/libquorvex-1.dll" "$examples/"
# (grep reads all of objdump's output: with -q it would stop early, and
# objdump's broken pipe would fail the pipeline.)
x86_64-w64-mingw32-objdump -p "$examples/zip_dll.exe" | grep 'DLL Name: libquorvex-1\.dll' >/dev/null ||
  { echo "the program built with the import library does not load libquorvex-1.dll"; exit 1; }
dll_imports=$(x86_64-w64-mingw32-objdump -p "$root/bin/libquorvex-1.dll" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
[ "$dll_imports" = "KERNEL32.dll msvcrt.dll " ] || { echo "libquorvex-1.dll needs other DLLs: $dll_imports"; exit 1; }
dll_exports=$(x86_64-w64-mingw32-objdump -p "$root/bin/libquorvex-1.dll" |
              sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')
[ -n "$dll_exports" ] && ! grep -qv '^qz_' <<<"$dll_exports" ||
  { echo "libquorvex-1.dll exports beyond the qz_ functions: $dll_exports"; exit 1; }
for program in zip_static.exe zip_dll.exe; do
  (cd "$examples" && wine "$program" --crlf "${scripts[@]}" | tr -d '\r' >/dev/null) ||
    { echo "$program, built against the developer ZIP, converted otherwise than quorvex.exe"; exit 1; }
done
echo "developer ZIP: a C program built against its static library and against its DLL converts every example as quorvex.exe does"

# The version resources, read back through the calls that Explorer uses.
x86_64-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -pedantic -Werror -o build/windows/version_info.exe \
  tests/windows/version_info.c -lversion -static
for file in build/windows/quorvex.exe "$root/bin/libquorvex-1.dll"; do
  info=$(wine build/windows/version_info.exe "$file" | tr -d '\r')
  echo "$(basename "$file"): $(tr '\n' ';' <<<"$info")"
  for line in "Version: 2.6.3.0" "ProductName: Quorvex" "ProductVersion: 2.6c" "FileVersion: 2.6c" \
              "OriginalFilename: $(basename "$file")" \
              "LegalCopyright: Copyright (c) 2026 The Quorvex maintainers. MIT licence"; do
    grep -qxF "$line" <<<"$info" || { echo "$(basename "$file"): the version resource lacks \"$line\""; exit 1; }
  done
done
wineserver -w

# Wine reads the command line in the host's character set: with UTF-8 the
# cases with Japanese and accented file names reach the program as written.
LC_ALL=C.UTF-8 QUORVEX_E2E_PROGRAM="$PWD/build/windows/quorvex.exe" QUORVEX_E2E_PREFIX=wine QUORVEX_E2E_CRLF=1 \
  ctest --test-dir "$host" -R '^Fixtures/E2E\.' --output-on-failure --no-tests=error -j8
wineserver -w

cpack --preset windows
zip=$(ls build/windows/quorvex-*-win64.zip)
listing=$(cmake -E tar tf "$zip")
echo "$listing"
# README.txt's links to the pages resolve inside the ZIP.
for page in $(grep -o 'docs/[a-z]*\.md' README.md | sort -u); do
  grep -qx "quorvex-[^/]*-win64/$page" <<<"$listing" || { echo "the ZIP lacks $page, which README.txt links"; exit 1; }
done

# ---------------------------------------------------------------------------
# Archives under Wine (--output-dir, --recursive): an output folder written
# with backslashes and a drive letter, and a walk over folders with non-ASCII
# names, must give the files and console text of the host build (CR LF line
# ends in the files, as --crlf writes them there).
archives=$(mktemp -d "$PWD/build/windows/archives.XXXXXX")
mkdir -p "$archives/tree/日本語/café" "$archives/tree/Ærø øst" "$archives/tree/plain"
printf '10,20,"one"\n' >"$archives/tree/日本語/café/ep 1.pjs"
printf '30,40,"two"\n' >"$archives/tree/Ærø øst/zwei.tim"
printf '50,60,"three"\n' >"$archives/tree/plain/drei.PJS"
printf 'not a script\n' >"$archives/tree/plain/notes.txt"
printf '70,80,"top"\n' >"$archives/top.pjs"
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
host_quorvex=$(cd "$host" && pwd)/quorvex
(cd "$archives" && "$host_quorvex" --crlf --recursive --output-dir=host tree top.pjs \
   >host.console 2>host.errors) || { echo "the host build failed on the archive"; exit 1; }
(cd "$archives" && LC_ALL=C.UTF-8 wine "$PWD/../quorvex.exe" --recursive "--output-dir=$(windows_path "$archives/wine")" \
   tree top.pjs >wine.console 2>wine.errors) || { cat "$archives/wine.errors"; echo "quorvex.exe failed on the archive"; exit 1; }
wineserver -w
diff -r "$archives/host" "$archives/wine" || { echo "quorvex.exe wrote other outputs under a Z:\\ folder"; exit 1; }
tr -d '\r' <"$archives/wine.console" | cmp -s - "$archives/host.console" ||
  { echo "quorvex.exe told otherwise over the archive:"; cat "$archives/wine.console"; exit 1; }
[ ! -s "$archives/wine.errors" ] || { cat "$archives/wine.errors"; echo "quorvex.exe complained about the archive"; exit 1; }
# A folder argument and an output folder written with backslashes, relative.
(cd "$archives" && LC_ALL=C.UTF-8 wine "$PWD/../quorvex.exe" --quiet --recursive '--output-dir=rel\out' 'tree\Ærø øst' \
   >/dev/null 2>&1) || { echo "quorvex.exe failed with backslashed names"; exit 1; }
wineserver -w
cmp -s "$archives/rel/out/zwei.qz" "$archives/host/Ærø øst/zwei.qz" ||
  { echo "quorvex.exe wrote no rel\\out\\zwei.qz"; find "$archives/rel" >&2; exit 1; }
# A SubSonic script through a pipe (held in a temporary file, as it is read
# twice) converts to the bytes of the file.
sub=$(ls tests/e2e/sub/*/in/*.sub | head -n 1)
cp "$sub" "$archives/talk.sub"
(cd "$archives" && "$host_quorvex" --crlf talk.sub >/dev/null 2>&1) || true
(cd "$archives" && cat talk.sub | wine "$PWD/../quorvex.exe" --from=sub - >piped.qz 2>/dev/null) || true
wineserver -w
cmp -s "$archives/piped.qz" "$archives/talk.qz" || { echo "quorvex.exe converted a piped .sub otherwise"; exit 1; }
[ -z "${QUORVEX_KEEP_ARCHIVES:-}" ] && rm -rf "$archives"
echo "archives under Wine: --output-dir with Z:\\ and backslashes, --recursive over non-ASCII folders, a piped .sub: as the host build"
