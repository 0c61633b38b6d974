#!/usr/bin/env bash
# The library as other programs use it: installs a build into a temporary
# prefix, checks what the shared library exports (the qz_ and quorvex::
# interface alone, of the version QUORVEX_1) and its SONAME, then builds
# outside programs against the installed copy: a C program through
# pkg-config (linked with the shared and with the static library), a C++
# program through find_package(Quorvex) (Quorvex::quorvex and
# Quorvex::quorvex_static) and a Python script through ctypes. Each converts
# every bundled example from memory and must give the bytes that the
# installed quorvex program writes for it. Last, the test of conversions in
# eight threads at once runs under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v pkg-config >/dev/null || need+=(pkgconf)
command -v cc >/dev/null || need+=(gcc)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

fail() { echo "35-library: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The release build that CI made before this step, unless QUORVEX_LIBRARY_BUILD names another.
build=${QUORVEX_LIBRARY_BUILD:-build/release}
[ -f "$build/CMakeCache.txt" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build" >/dev/null
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^libdir=\${prefix}\///p' "$prefix"/lib*/pkgconfig/quorvex.pc)
[ -n "$libdir" ] && [ -f "$prefix/$libdir/libquorvex.so.1" ] || fail "the install lacks libquorvex.so.1"
for f in include/quorvex/quorvex.h include/quorvex/quorvex.hpp "$libdir/libquorvex.a" "$libdir/libquorvex.so" \
         "$libdir/pkgconfig/quorvex.pc" "$libdir/cmake/Quorvex/QuorvexConfig.cmake"; do
  [ -e "$prefix/$f" ] || fail "the install lacks $f"
done
so="$prefix/$libdir/libquorvex.so.1"

# Exports: nothing but the interface, each name of the version QUORVEX_1.
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libquorvex.so.1 ] || fail "SONAME is '$soname', not libquorvex.so.1"
exports=$(nm -D --defined-only "$so" | awk '{print $3}' | c++filt)
echo "libquorvex.so.1 exports:"
sed 's/^/  /' <<<"$exports"
stray=$(grep -v -e '^qz_[a-z_]*@@QUORVEX_1$' -e '^quorvex::[a-z_]*(.*)@@QUORVEX_1$' -e '^QUORVEX_1$' <<<"$exports" || true)
[ -z "$stray" ] || fail "exported beyond the interface: $stray"
for name in qz_convert qz_result_output qz_result_status qz_result_diagnostic_count qz_result_diagnostic \
            qz_result_free qz_strerror qz_version 'quorvex::convert(' 'quorvex::format_table(' \
            'quorvex::lookup_format(' 'quorvex::version('; do
  grep -qF "$name" <<<"$exports" || fail "libquorvex.so.1 does not export $name"
done

# The program's own output of every example, to compare with.
examples="$scratch/examples"
cp -r examples "$examples"
(cd "$examples" && "$prefix/bin/quorvex" *.* >/dev/null 2>&1) || true
scripts=()
for f in "$examples"/*.*; do
  case "$f" in *.qz) ;; *) scripts+=("$(basename "$f")") ;; esac
done
for f in "${scripts[@]}"; do [ -f "$examples/${f%.*}.qz" ] || fail "the program wrote no .qz for $f"; done

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
export LD_LIBRARY_PATH="$prefix/$libdir"

echo "C, through pkg-config (shared):"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/c_consumer" tests/consumers/consumer.c \
  $(pkg-config --cflags --libs quorvex)
ldd "$scratch/c_consumer" | grep -q "libquorvex.so.1 => $prefix" || fail "the C program does not use the installed library"
(cd "$examples" && "$scratch/c_consumer" "${scripts[@]}") || fail "the C program converted otherwise than the program"
echo "C, through pkg-config --static (static):"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/c_consumer_static" tests/consumers/consumer.c \
  $(pkg-config --cflags quorvex) "$prefix/$libdir/libquorvex.a" $(pkg-config --static --libs-only-l quorvex | sed 's/-lquorvex//')
ldd "$scratch/c_consumer_static" | grep -q libquorvex && fail "the static C program still loads libquorvex"
(cd "$examples" && "$scratch/c_consumer_static" "${scripts[@]}" >/dev/null) || fail "the static C program converted otherwise than the program"

echo "C++, through find_package(Quorvex):"
cmake -S tests/consumers -B "$scratch/cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cxx" >/dev/null
ldd "$scratch/cxx/consumer" | grep -q "libquorvex.so.1 => $prefix" || fail "the C++ program does not use the installed library"
(cd "$examples" && "$scratch/cxx/consumer" "${scripts[@]}") || fail "the C++ program converted otherwise than the program"
(cd "$examples" && "$scratch/cxx/consumer_static" "${scripts[@]}" >/dev/null) || fail "the static C++ program converted otherwise than the program"

echo "Python, through ctypes:"
consumers=$PWD/tests/consumers
(cd "$examples" && python3 "$consumers/consumer.py" "$so" "${scripts[@]}") || fail "the Python script converted otherwise than the program"

echo "Eight threads at once, under ThreadSanitizer:"
cmake --preset tsan >/dev/null
cmake --build build/tsan --target quorvex_interface >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/quorvex_interface --gtest_filter='Threads.*' |
  tail -n 1
