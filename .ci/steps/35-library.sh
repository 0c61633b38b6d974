#!/usr/bin/env bash
# The library as other programs use it: installs a build into a temporary
# prefix, checks what the shared library exports (the C interface alone, qz_
# names of the version QUORVEX_1) and its SONAME, then builds outside
# programs against the installed copy: a C program through pkg-config
# (linked with the shared and with the static library), the same program
# built against the header of libquorvex.so.1's first release
# (tests/consumers/old) and run on the new library, a C++ program through
# find_package(Quorvex) as C++17 and as C++20 (Quorvex::quorvex and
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
for f in include/quorvex/quorvex.h include/quorvex/quorvex.hpp include/quorvex/version.h "$libdir/libquorvex.a" "$libdir/libquorvex.so" \
         "$libdir/pkgconfig/quorvex.pc" "$libdir/cmake/Quorvex/QuorvexConfig.cmake"; do
  [ -e "$prefix/$f" ] || fail "the install lacks $f"
done
so="$prefix/$libdir/libquorvex.so.1"

# Exports: nothing but the C interface, each name of the version QUORVEX_1
# (the C++ header is inline over it, so no C++ name may show).
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libquorvex.so.1 ] || fail "SONAME is '$soname', not libquorvex.so.1"
exports=$(nm -D --defined-only "$so" | awk '{print $3}' | c++filt)
echo "libquorvex.so.1 exports:"
sed 's/^/  /' <<<"$exports"
stray=$(grep -v -e '^qz_[a-z_]*@@QUORVEX_1$' -e '^QUORVEX_1$' <<<"$exports" || true)
[ -z "$stray" ] || fail "exported beyond the C interface: $stray"
for name in qz_convert qz_result_output qz_result_status qz_result_diagnostic_count qz_result_diagnostic \
            qz_result_free qz_strerror qz_version qz_format_count qz_format_extension qz_format_description \
            qz_format_find qz_result_console qz_result_diagnostic_line qz_result_diagnostic_what \
            qz_result_diagnostic_more; do
  grep -qx "$name@@QUORVEX_1" <<<"$exports" || fail "libquorvex.so.1 does not export $name"
done
# Every name the header declares is exported, and nothing it does not.
declared=$(sed -n 's/^QZ_API [^(]*[ *]\(qz_[a-z_]*\)(.*/\1/p' "$prefix/include/quorvex/quorvex.h" | sort)
[ "$declared" = "$(sed -n 's/@@QUORVEX_1$//p' <<<"$exports" | sort)" ] ||
  fail "the names the header declares are not those the library exports"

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
ldd "$scratch/c_consumer" | grep "libquorvex.so.1 => $prefix" >/dev/null || fail "the C program does not use the installed library"
(cd "$examples" && "$scratch/c_consumer" "${scripts[@]}") || fail "the C program converted otherwise than the program"
echo "C, through pkg-config --static (static):"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/c_consumer_static" tests/consumers/consumer.c \
  $(pkg-config --cflags quorvex) "$prefix/$libdir/libquorvex.a" $(pkg-config --static --libs-only-l quorvex | sed 's/-lquorvex//')
ldd "$scratch/c_consumer_static" | grep libquorvex >/dev/null && fail "the static C program still loads libquorvex"
(cd "$examples" && "$scratch/c_consumer_static" "${scripts[@]}" >/dev/null) || fail "the static C program converted otherwise than the program"

echo "C, built against the first release's header, on the new library:"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/c_consumer_old" -I tests/consumers/old \
  tests/consumers/consumer.c $(pkg-config --libs quorvex)
ldd "$scratch/c_consumer_old" | grep "libquorvex.so.1 => $prefix" >/dev/null || fail "the old C program does not use the installed library"
wanted=$(objdump -T "$scratch/c_consumer_old" | awk '$NF ~ /^qz_/ {print $(NF-1), $NF}' | sort -u)
echo "$wanted" | sed 's/^/  needs /'
[ "$(awk '{print $1}' <<<"$wanted" | sort -u)" = "(QUORVEX_1)" ] || fail "the old C program needs other versions: $wanted"
(cd "$examples" && "$scratch/c_consumer_old" "${scripts[@]}" >/dev/null) ||
  fail "the program built against the old header converted otherwise than the program"

for std in 17 20; do
  echo "C++$std, through find_package(Quorvex):"
  cxx="$scratch/cxx$std"
  cmake -S tests/consumers -B "$cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_STANDARD="$std" -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_EXTENSIONS=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake --build "$cxx" >/dev/null
  grep -q -- "-std=c++$std" "$cxx/compile_commands.json" || fail "the C++ consumer was not built as C++$std"
  ldd "$cxx/consumer" | grep "libquorvex.so.1 => $prefix" >/dev/null || fail "the C++$std program does not use the installed library"
  (cd "$examples" && "$cxx/consumer" "${scripts[@]}" >/dev/null) || fail "the C++$std program converted otherwise than the program"
  (cd "$examples" && "$cxx/consumer_static" "${scripts[@]}" >/dev/null) ||
    fail "the static C++$std program converted otherwise than the program"
done

echo "Python, through ctypes:"
consumers=$PWD/tests/consumers
(cd "$examples" && python3 "$consumers/consumer.py" "$so" "${scripts[@]}") || fail "the Python script converted otherwise than the program"

echo "Eight threads at once, under ThreadSanitizer:"
cmake --preset tsan >/dev/null
cmake --build build/tsan --target quorvex_interface >/dev/null
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/quorvex_interface --gtest_filter='Threads.*' |
  tail -n 1
