#!/usr/bin/env bash
# Install and package: builds the Debian packages with the package workflow
# (quorvex, libquorvex1, libquorvex-dev, python3-quorvex where python/ holds
# the module, and the debug symbols of the first two, quorvex-dbgsym and
# libquorvex1-dbgsym) and runs lintian on them (any
# error or warning fails the step; the tags that remain with --pedantic are
# explained below), checks the build's flags (dpkg-buildflags', -g, no
# -Werror), builds the same commit a second time in another folder and
# compares the packages byte for byte, checks that the program is linked
# against libquorvex.so.1 and what that exports, installs into a temporary
# prefix and lists the files, checks the packages' contents and that apt-get
# would install them, and checks the bash completion. Fails when the
# program, the manual page, the copyright file, the completion or a part of
# the library is missing. With CI set, the packages are also installed for
# real, the program run, its debug symbols found, a C program built against
# the library, the Python module imported and run, and all purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v man >/dev/null || need+=(man-db)
command -v lintian >/dev/null || need+=(lintian)
command -v pkg-config >/dev/null || need+=(pkgconf)
command -v readelf >/dev/null || need+=(binutils)
if [ -f python/pyproject.toml ]; then
  /usr/bin/python3 -c 'import setuptools.build_meta' 2>/dev/null || need+=(python3-setuptools)
fi
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

fail() { echo "30-package: $*" >&2; exit 1; }

scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT

build=build/package
rm -f "$build"/*.deb
cmake --workflow --preset package >/dev/null
deb=$(ls "$build"/quorvex_2.6c_*.deb) || fail "no quorvex_2.6c .deb"
libdeb=$(ls "$build"/libquorvex1_2.6c_*.deb) || fail "no libquorvex1_2.6c .deb"
devdeb=$(ls "$build"/libquorvex-dev_2.6c_*.deb) || fail "no libquorvex-dev_2.6c .deb"
dbgdeb=$(ls "$build"/quorvex-dbgsym_2.6c_*.deb) || fail "no quorvex-dbgsym_2.6c .deb"
libdbgdeb=$(ls "$build"/libquorvex1-dbgsym_2.6c_*.deb) || fail "no libquorvex1-dbgsym_2.6c .deb"
debs=("$deb" "$libdeb" "$devdeb" "$dbgdeb" "$libdbgdeb")
pydeb=""
if [ -f python/pyproject.toml ]; then
  pydeb=$(ls "$build"/python3-quorvex_2.6c_all.deb) || fail "no python3-quorvex_2.6c_all.deb"
  debs+=("$pydeb")
fi

# lintian, with the pedantic tags too: errors and warnings fail. It warns
# when run as root, so it runs as nobody where it can. What remains:
#   I: hardening-no-fortify-functions (libquorvex1, at times quorvex): both
#      are built with -D_FORTIFY_SOURCE=2, but every copy they make goes into
#      a buffer whose size the compiler cannot see (strings and vectors that
#      grow at run time), so no checked variant of memcpy and its kin ends
#      up in them for lintian to find; lintian's own description of the tag
#      warns of this case.
#   I: spelling-error-in-binary (at times, such as "wTH with" or "nam
#      name"): lintian reads runs of printable bytes in the machine code as
#      words: bytes of instructions that happen to be letters, or pieces of
#      the program's texts that the compiler writes as the operands of
#      stores, eight bytes at a time ("a folder nam" + "e"), not a text as
#      the program shows it. Which there are changes with the compiler's
#      output.
# No pedantic (P:) tag remains.
mkdir -m 755 "$scratch/lint"
cp "${debs[@]}" "$scratch/lint/"
as=()
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null; then as=(runuser -u nobody --); fi
lint_status=0
report=$("${as[@]}" lintian --pedantic --display-info --fail-on error,warning "$scratch"/lint/*.deb 2>&1) ||
  lint_status=$?
echo "lintian:"
echo "${report:-  (no tags)}"
if [ $lint_status -ne 0 ] || grep -q '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
unexplained=$(grep -v -e '^I: [a-z0-9-]*: hardening-no-fortify-functions ' -e '^I: [a-z0-9-]*: spelling-error-in-binary ' \
              <<<"$report" | grep . || true)
[ -z "$unexplained" ] || fail "lintian tags not explained in this script: $unexplained"

# The flags: dpkg-buildflags' (hardening included), -g and the file prefix
# maps; never a plain -Werror, which a newer compiler would turn into a
# failed distribution build.
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build/CMakeCache.txt")
echo "compiler flags: $flags"
for f in -g -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 "-ffile-prefix-map=$PWD=." \
         "-ffile-prefix-map=$PWD/$build=build"; do
  grep -qF -- " $f " <<<" $flags " || fail "the package build lacks $f"
done
grep -q -e '-Werror\( \|"\|$\)' "$build/compile_commands.json" && fail "the package build uses -Werror"
grep -q -- ' -g ' "$build/compile_commands.json" || fail "the package build compiles without -g"

# The same commit built again in another folder gives the same bytes.
again="$scratch/package-again"
cmake --preset package -B "$again" >/dev/null
cmake --build "$again" >/dev/null
(cd "$again" && cpack -G DEB >/dev/null)
for d in "${debs[@]}"; do
  cmp "$d" "$again/$(basename "$d")" || fail "$(basename "$d") differs when built in another folder"
done
echo "built a second time in another folder: the same $(ls "$again"/*.deb | wc -l) packages, byte for byte"

# The program is linked against libquorvex.so.1, which exports the public
# names under QUORVEX_1 and, for the program alone, the internal C++ names
# it calls under QUORVEX_PRIVATE_2.6c, nothing else.
readelf -d "$build/quorvex" | grep 'NEEDED.*\[libquorvex\.so\.1\]' >/dev/null || fail "the program is not linked against libquorvex.so.1"
# Those are exactly the library's names that the program needs.
exports=$(nm -D --defined-only "$build/libquorvex.so.1" | awk '{print $3}')
stray=$(c++filt <<<"$exports" | grep -v -e '@@QUORVEX_1$' -e 'quorvex::.*@@QUORVEX_PRIVATE_2\.6c$' \
                                    -e '^QUORVEX_1$' -e '^QUORVEX_PRIVATE_2\.6c$' || true)
[ -z "$stray" ] || fail "libquorvex.so.1 of the packages exports beyond its two version nodes: $stray"
private=$(sed -n 's/@@QUORVEX_PRIVATE_2\.6c$//p' <<<"$exports" | sort)
needed=$(nm -D --undefined-only "$build/quorvex" | awk '{print $2}' | sed -n 's/@QUORVEX_PRIVATE_2\.6c$//p' | sort)
[ -n "$private" ] && [ "$private" = "$needed" ] ||
  fail "the QUORVEX_PRIVATE_2.6c names of libquorvex.so.1 are not those the program needs: $(diff <(echo "$private") <(echo "$needed"))"
[ "$(dpkg-deb -f "$deb" Depends | cut -d, -f1)" = "libquorvex1 (= 2.6c)" ] ||
  fail "quorvex does not depend on libquorvex1 (= 2.6c): $(dpkg-deb -f "$deb" Depends)"

# The debug symbols: the packages' ELF files are stripped and name their
# debug file by build ID; the debug file names the sources below "." and
# the build folder as "build", never the folder they were built in.
for pair in "$deb:$dbgdeb" "$libdeb:$libdbgdeb"; do
  main=${pair%%:*} dbg=${pair#*:}
  tree="$scratch/tree-$(basename "$main")"
  dpkg-deb -x "$main" "$tree" && dpkg-deb -x "$dbg" "$tree"
  for elf in $(find "$tree/usr/bin" "$tree/usr/lib" -type f \( -name quorvex -o -name 'libquorvex.so.*' \) 2>/dev/null); do
    id=$(readelf -n "$elf" | sed -n 's/.*Build ID: //p')
    debug="$tree/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    [ -f "$debug" ] || fail "$(basename "$dbg") lacks the debug file of $(basename "$elf")"
    # (grep without -q reads all that readelf writes, so that the pipe never
    # breaks under it.)
    sections=$(readelf -S "$elf")
    grep -q '\.debug_info' <<<"$sections" && fail "$(basename "$elf") in $(basename "$main") is not stripped"
    grep -q '\.comment' <<<"$sections" && fail "$(basename "$elf") in $(basename "$main") keeps .comment"
    [ "$(dpkg-deb -f "$dbg" Build-Ids)" = "$id" ] || fail "$(basename "$dbg"): Build-Ids is not $id"
    dirs=$(readelf --debug-dump=info "$debug" 2>/dev/null | sed -n 's/.*DW_AT_comp_dir.*: //p' | sort -u)
    [ "$dirs" = build ] || fail "$(basename "$dbg"): the compilation folders are '$dirs', not build"
    readelf --debug-dump=info,line "$debug" 2>/dev/null | grep -F "$PWD" >/dev/null && fail "$(basename "$dbg") names $PWD"
  done
done

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into a temporary prefix:"
(cd "$prefix" && find . -type f | sort)
for f in bin/quorvex share/man/man1/quorvex.1.gz share/bash-completion/completions/quorvex \
         share/doc/quorvex/copyright share/doc/quorvex/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "install lacks $f"
done
[ -x "$prefix/bin/quorvex" ] || fail "bin/quorvex is not executable"
LD_LIBRARY_PATH="$prefix/$(sed -n 's/^libdir=\${prefix}\///p' "$prefix"/lib*/*/pkgconfig/quorvex.pc)" "$prefix/bin/quorvex" |
  head -n 1 | grep -qx 'Quorvex 2.6c' || fail "installed program does not run"
gzip -dc "$prefix/share/man/man1/quorvex.1.gz" | groff -man -ww -z 2>&1 | grep . && fail "manual page has warnings"
# gzip -9n: no name, no time, best compression, made on Unix.
for f in share/man/man1/quorvex.1.gz share/doc/quorvex/changelog.gz; do
  [ "$(head -c 10 "$prefix/$f" | od -An -tx1 | tr -d ' \n')" = 1f8b0800000000000203 ] ||
    fail "$f is not compressed with gzip -9n"
done
head -n 1 "$prefix/share/doc/quorvex/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$prefix/share/doc/quorvex/copyright" || fail "the copyright file names no licence"

# The completion offers folders and the ten extensions; after "@" (a
# response file) every file and folder; "~/" paths as typed; "@~/" with the
# home folder written out, as the shell does not expand it there.
complete_words() {
  (cd "$prefix" && HOME="$prefix/home" bash -c 'source share/bash-completion/completions/quorvex
     COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
     [ "$#" -eq 3 ] && COMP_LINE="$1 $2$3" && COMP_POINT=${#COMP_LINE}
     _quorvex; printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$@")
}
mkdir -p "$prefix/t/dir" "$prefix/home/my dir"
touch "$prefix/t/a.SSA" "$prefix/t/b.sub" "$prefix/t/c.txt" "$prefix/t/d.tt" "$prefix/home/e.zeg" "$prefix/home/f.txt"
comp=$(complete_words quorvex t/)
[ "$comp" = $'t/a.SSA\nt/b.sub\nt/d.tt\nt/dir' ] || fail "completion offered: $comp"
comp=$(complete_words quorvex @ t/)
[ "$comp" = $'@t/a.SSA\n@t/b.sub\n@t/c.txt\n@t/d.tt\n@t/dir/' ] || fail "completion after @ offered: $comp"
comp=$(complete_words quorvex @t/d)
[ "$comp" = $'@t/d.tt\n@t/dir/' ] || fail "completion of @t/d offered: $comp"
comp=$(complete_words quorvex '~/')
[ "$comp" = $'~/e.zeg\n~/my dir' ] || fail "completion of ~/ offered: $comp"
comp=$(complete_words quorvex @ '~/m')
[ "$comp" = "@$(printf '%q' "$prefix/home/my dir")/" ] || fail "completion of @~/m offered: $comp"

dpkg-deb -f "$deb" Package Version Depends
echo "package contents:"
dpkg-deb -c "$deb"
list=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/quorvex$' <<<"$list" || fail "package lacks usr/bin/quorvex"
grep -q ' \./usr/share/man/man1/quorvex\.1\.gz$' <<<"$list" || fail "package lacks the manual page"
grep -q ' \./usr/share/bash-completion/completions/quorvex$' <<<"$list" || fail "package lacks the completion"
grep -q ' \./usr/share/doc/quorvex/copyright$' <<<"$list" || fail "package lacks the copyright file"
# Owned by root; folders and the program 755, every other file 644.
bad=$(awk '$2 != "root/root" ||
           ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
           ($1 ~ /^-/ && $NF == "./usr/bin/quorvex" && $1 != "-rwxr-xr-x") ||
           ($1 ~ /^-/ && $NF != "./usr/bin/quorvex" && $1 != "-rw-r--r--")' <<<"$list")
[ -z "$bad" ] || fail "wrong owner or permissions: $bad"
[ "$(dpkg-deb -f "$deb" Version)" = 2.6c ] || fail "package version is not 2.6c"

# The library packages, split as Debian splits one: the shared library in
# the multiarch folder with its trigger, shlibs and symbols files; the
# headers, the static library and the files that find it in the -dev one.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for d in "$libdeb" "$devdeb"; do
  dpkg-deb -f "$d" Package Version Section Multi-Arch Depends
  echo "$(basename "$d") contents:"
  dpkg-deb -c "$d"
  [ "$(dpkg-deb -f "$d" Version)" = 2.6c ] || fail "$(basename "$d"): version is not 2.6c"
  [ "$(dpkg-deb -f "$d" Multi-Arch)" = same ] || fail "$(basename "$d") is not Multi-Arch: same"
  bad=$(dpkg-deb -c "$d" | awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
                                 ($1 ~ /^-/ && $1 != "-rw-r--r--")')
  [ -z "$bad" ] || fail "$(basename "$d"): wrong owner or permissions: $bad"
done
[ "$(dpkg-deb -f "$libdeb" Section)" = libs ] || fail "libquorvex1 is not in section libs"
[ "$(dpkg-deb -f "$devdeb" Section)" = libdevel ] || fail "libquorvex-dev is not in section libdevel"
dpkg-deb -f "$devdeb" Depends | grep -q 'libquorvex1 (= 2\.6c)' || fail "libquorvex-dev does not depend on libquorvex1 (= 2.6c)"
list=$(dpkg-deb -c "$libdeb")
grep -q " \./usr/lib/$multiarch/libquorvex\.so\.1 -> libquorvex\.so\.1\.[0-9.]*$" <<<"$list" ||
  fail "libquorvex1 lacks usr/lib/$multiarch/libquorvex.so.1"
grep -q ' \./usr/share/doc/libquorvex1/copyright$' <<<"$list" || fail "libquorvex1 lacks its copyright file"
list=$(dpkg-deb -c "$devdeb")
for f in usr/include/quorvex/quorvex.h usr/include/quorvex/quorvex.hpp "usr/lib/$multiarch/libquorvex.a" \
         "usr/lib/$multiarch/pkgconfig/quorvex.pc" "usr/lib/$multiarch/cmake/Quorvex/QuorvexConfig.cmake" \
         usr/share/doc/libquorvex-dev/copyright; do
  grep -q " \./$f\$" <<<"$list" || fail "libquorvex-dev lacks $f"
done
grep -q " \./usr/lib/$multiarch/libquorvex\.so -> libquorvex\.so\.1$" <<<"$list" || fail "libquorvex-dev lacks libquorvex.so"
control="$scratch/control"
dpkg-deb --control "$libdeb" "$control"
[ "$(cat "$control/triggers")" = "activate-noawait ldconfig" ] || fail "libquorvex1 lacks the ldconfig trigger"
[ ! -e "$control/postinst" ] && [ ! -e "$control/postrm" ] || fail "libquorvex1 has maintainer scripts"
grep -qx 'libquorvex 1 libquorvex1 (>= 2.6c)' "$control/shlibs" || fail "libquorvex1's shlibs file: $(cat "$control/shlibs")"
grep -q '^ qz_convert@QUORVEX_1 2\.6c$' "$control/symbols" || fail "libquorvex1's symbols file lacks qz_convert"

for d in "$dbgdeb" "$libdbgdeb"; do
  dpkg-deb -f "$d" Package Section Depends Auto-Built-Package
  [ "$(dpkg-deb -f "$d" Section)" = debug ] || fail "$(basename "$d") is not in section debug"
  [ "$(dpkg-deb -f "$d" Auto-Built-Package)" = debug-symbols ] || fail "$(basename "$d") is not marked as debug symbols"
done
[ "$(dpkg-deb -f "$libdbgdeb" Multi-Arch)" = same ] || fail "libquorvex1-dbgsym is not Multi-Arch: same"

# python3-quorvex: the module in Debian's folder for every Python 3, for
# every architecture, over libquorvex1.
if [ -n "$pydeb" ]; then
  dpkg-deb -f "$pydeb" Package Architecture Section Depends
  echo "$(basename "$pydeb") contents:"
  dpkg-deb -c "$pydeb"
  [ "$(dpkg-deb -f "$pydeb" Architecture)" = all ] || fail "python3-quorvex is not Architecture: all"
  [ "$(dpkg-deb -f "$pydeb" Section)" = python ] || fail "python3-quorvex is not in section python"
  dpkg-deb -f "$pydeb" Depends | grep -q 'libquorvex1 (>= 2\.6c)' || fail "python3-quorvex does not depend on libquorvex1"
  list=$(dpkg-deb -c "$pydeb")
  for f in usr/lib/python3/dist-packages/quorvex/__init__.py usr/lib/python3/dist-packages/quorvex/py.typed \
           usr/lib/python3/dist-packages/quorvex-2.6.3.dist-info/METADATA usr/share/doc/python3-quorvex/copyright; do
    grep -q " \./$f\$" <<<"$list" || fail "python3-quorvex lacks $f"
  done
  grep -q '__pycache__\|\.pyc$\|/RECORD$' <<<"$list" && fail "python3-quorvex holds byte-compiled files or a RECORD"
  bad=$(awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $1 != "-rw-r--r--")' <<<"$list")
  [ -z "$bad" ] || fail "python3-quorvex: wrong owner or permissions: $bad"
fi

# The program of the packages, linked against libquorvex.so.1, passes every
# end-to-end case. The case runner comes from a host build with the tests
# (the release build that CI made before this step, unless
# QUORVEX_HOST_BUILD names another).
host=${QUORVEX_HOST_BUILD:-build/release}
[ -f "$host/CMakeCache.txt" ] || cmake --preset release -B "$host" >/dev/null
cmake --build "$host" --target quorvex_e2e >/dev/null
QUORVEX_E2E_PROGRAM="$PWD/$build/quorvex" ctest --test-dir "$host" -R '^Fixtures/E2E\.' --no-tests=error -j8 |
  tail -n 3 || fail "the program of the packages fails end-to-end cases"

apt-get install -s "./$libdeb" "./$deb" | grep '^Inst quorvex (2\.6c' >/dev/null || fail "apt-get would not install the package"
apt-get install -s "${debs[@]/#/./}" | grep '^Inst libquorvex-dev (2\.6c' >/dev/null ||
  fail "apt-get would not install the library packages"
if [ -n "${CI:-}" ] && ! dpkg -s quorvex >/dev/null 2>&1 && ! dpkg -s libquorvex1 >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[@]/#/./}" >/dev/null
  status=0
  /usr/bin/quorvex | head -n 1 | grep -qx 'Quorvex 2.6c' || status=1
  ldd /usr/bin/quorvex | grep -qE "libquorvex\.so\.1 => (/usr)?/lib/$multiarch/libquorvex\.so\.1 " ||
    { echo "the installed program does not load /usr/lib/$multiarch/libquorvex.so.1"; status=1; }
  for elf in /usr/bin/quorvex "/usr/lib/$multiarch/libquorvex.so.1"; do
    id=$(readelf -n "$elf" | sed -n 's/.*Build ID: //p')
    [ -f "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || { echo "no installed debug file for $elf"; status=1; }
  done
  man -w quorvex >/dev/null || status=1
  ldconfig -p | grep 'libquorvex\.so\.1 ' >/dev/null || { echo "the loader's cache lacks libquorvex.so.1"; status=1; }
  # shellcheck disable=SC2046
  if cc -o "$scratch/c_consumer" tests/consumers/consumer.c $(pkg-config --cflags --libs quorvex); then
    cp examples/talk.ssa "$scratch/" && (cd "$scratch" && /usr/bin/quorvex talk.ssa >/dev/null) &&
      "$scratch/c_consumer" "$scratch/talk.ssa" >/dev/null || status=1
  else
    status=1
  fi
  # The module, from the system's Python, converts every example as the
  # installed program does, and its byte-compiled files go with it.
  if [ -n "$pydeb" ]; then
    pyexamples="$scratch/python-examples"
    cp -r examples "$pyexamples"
    (cd "$pyexamples" && /usr/bin/quorvex *.* >/dev/null 2>&1) || true
    (cd "$pyexamples" && /usr/bin/python3 - *.* <<'PY') || { echo "the installed Python module converted otherwise"; status=1; }
import os, sys
import quorvex
assert quorvex.__file__.startswith("/usr/lib/python3/dist-packages/"), quorvex.__file__
count = 0
for name in sys.argv[1:]:
    stem, extension = os.path.splitext(name)
    if extension == ".qz":
        continue
    with open(name, "rb") as f:
        result = quorvex.convert(f.read(), extension)
    with open(stem + ".qz", "rb") as f:
        assert result.output == f.read(), name
    count += 1
print(f"python3-quorvex: {count} examples converted as /usr/bin/quorvex converts them")
PY
    [ -n "$(find /usr/lib/python3/dist-packages/quorvex -name '*.pyc')" ] || { echo "python3-quorvex was not byte-compiled"; status=1; }
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvex-dbgsym libquorvex1-dbgsym quorvex libquorvex-dev libquorvex1 \
    $([ -n "$pydeb" ] && echo python3-quorvex) >/dev/null
  [ ! -e /usr/lib/python3/dist-packages/quorvex ] || { echo "purging python3-quorvex left files behind"; status=1; }
  [ $status -eq 0 ] || fail "the installed packages do not work"
  echo "apt-get installed the packages, ran the program, found its debug symbols, built a C program against the" \
       "library, and purged them"
fi
