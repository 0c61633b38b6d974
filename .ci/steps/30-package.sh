#!/usr/bin/env bash
# Install and package: builds the Debian packages with the package workflow
# (quorvex, libquorvex1 and libquorvex-dev) and runs lintian on them (any
# error or warning fails the step; the information tags that remain are
# explained in the README), installs into a temporary prefix and lists the
# files, checks the packages' contents and that apt-get would install them,
# and checks the bash completion. Fails when the program, the manual page,
# the copyright file, the completion or a part of the library is missing.
# With CI set, the packages are also installed for real, the program run and
# a C program built against the library, and purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v man >/dev/null || need+=(man-db)
command -v lintian >/dev/null || need+=(lintian)
command -v pkg-config >/dev/null || need+=(pkgconf)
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
debs=("$deb" "$libdeb" "$devdeb")

# lintian: errors and warnings fail. It warns when run as root, so it runs as
# nobody where it can.
mkdir -m 755 "$scratch/lint"
cp "${debs[@]}" "$scratch/lint/"
as=()
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null; then as=(runuser -u nobody --); fi
lint_status=0
report=$("${as[@]}" lintian --display-info --fail-on error,warning "$scratch"/lint/*.deb 2>&1) ||
  lint_status=$?
echo "lintian:"
echo "${report:-  (no tags)}"
if [ $lint_status -ne 0 ] || grep -q '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into a temporary prefix:"
(cd "$prefix" && find . -type f | sort)
for f in bin/quorvex share/man/man1/quorvex.1.gz share/bash-completion/completions/quorvex \
         share/doc/quorvex/copyright share/doc/quorvex/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "install lacks $f"
done
[ -x "$prefix/bin/quorvex" ] || fail "bin/quorvex is not executable"
"$prefix/bin/quorvex" | head -n 1 | grep -qx 'Quorvex 2.6c' || fail "installed program does not run"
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

apt-get install -s "./$deb" | grep -q '^Inst quorvex (2\.6c' || fail "apt-get would not install the package"
apt-get install -s "./$libdeb" "./$devdeb" | grep -q '^Inst libquorvex-dev (2\.6c' ||
  fail "apt-get would not install the library packages"
if [ -n "${CI:-}" ] && ! dpkg -s quorvex >/dev/null 2>&1 && ! dpkg -s libquorvex1 >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" "./$libdeb" "./$devdeb" >/dev/null
  status=0
  /usr/bin/quorvex | head -n 1 | grep -qx 'Quorvex 2.6c' || status=1
  man -w quorvex >/dev/null || status=1
  ldconfig -p | grep -q 'libquorvex\.so\.1 ' || { echo "the loader's cache lacks libquorvex.so.1"; status=1; }
  # shellcheck disable=SC2046
  if cc -o "$scratch/c_consumer" tests/consumers/consumer.c $(pkg-config --cflags --libs quorvex); then
    cp examples/talk.ssa "$scratch/" && (cd "$scratch" && /usr/bin/quorvex talk.ssa >/dev/null) &&
      "$scratch/c_consumer" "$scratch/talk.ssa" >/dev/null || status=1
  else
    status=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvex libquorvex-dev libquorvex1 >/dev/null
  [ $status -eq 0 ] || fail "the installed packages do not work"
  echo "apt-get installed the packages, ran the program and a C program built against the library, and purged them"
fi
