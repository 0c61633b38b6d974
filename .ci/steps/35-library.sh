#!/usr/bin/env bash
# The library as other programs use it: installs a build into a temporary
# prefix, checks what the shared library exports (the C interface's qz_
# names and the four C++ functions of the first release, each of the
# version QUORVEX_1, and nothing else) and its SONAME, then builds outside
# programs against the installed copy: a C program through pkg-config
# (linked with the shared and with the static library), the same program and
# the C++ one built against the headers of libquorvex.so.1's first release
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
command -v c++ >/dev/null || need+=(g++)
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

# Exports: the C interface, and the first release's C++ functions that
# programs built against it call (src/library/first_cxx_interface.cpp), each
# name of the version QUORVEX_1; nothing else (today's C++ header is inline
# over the C interface, so no other C++ name may show).
first_cxx=("quorvex::version()"
           "quorvex::format_table()"
           "quorvex::lookup_format(std::basic_string_view<char, std::char_traits<char> >)"
           "quorvex::convert(std::basic_string_view<char, std::char_traits<char> >, std::basic_string_view<char, std::char_traits<char> >, quorvex::Options const&)")
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libquorvex.so.1 ] || fail "SONAME is '$soname', not libquorvex.so.1"
exports=$(nm -D --defined-only "$so" | awk '{print $3}' | c++filt)
echo "libquorvex.so.1 exports:"
sed 's/^/  /' <<<"$exports"
stray=$(grep -v -e '^qz_[a-z_]*@@QUORVEX_1$' -e '^QUORVEX_1$' <<<"$exports" |
        grep -vxF -f <(printf '%s@@QUORVEX_1\n' "${first_cxx[@]}") || true)
[ -z "$stray" ] || fail "exported beyond the C interface and the first release's C++ functions: $stray"
for name in "${first_cxx[@]}"; do
  grep -qxF "$name@@QUORVEX_1" <<<"$exports" || fail "libquorvex.so.1 does not export $name"
done
for name in qz_convert qz_result_output qz_result_status qz_result_diagnostic_count qz_result_diagnostic \
            qz_result_free qz_strerror qz_version qz_format_count qz_format_extension qz_format_description \
            qz_format_find qz_result_console qz_result_diagnostic_line qz_result_diagnostic_what \
            qz_result_diagnostic_more; do
  grep -qx "$name@@QUORVEX_1" <<<"$exports" || fail "libquorvex.so.1 does not export $name"
done
# Every name the header declares is exported, and nothing it does not.
declared=$(sed -n 's/^QZ_API [^(]*[ *]\(qz_[a-z_]*\)(.*/\1/p' "$prefix/include/quorvex/quorvex.h" | sort)
[ "$declared" = "$(sed -n 's/^\(qz_[a-z_]*\)@@QUORVEX_1$/\1/p' <<<"$exports" | sort)" ] ||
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

echo "C++, built against the first release's header, on the new library:"
# That header declares the C++ functions as the library's own (it needs
# C++20 for std::span); the program must load the new library and call them
# there.
# shellcheck disable=SC2046
c++ -std=c++20 -Wall -Wextra -pedantic -Werror -o "$scratch/cxx_consumer_old" -I tests/consumers/old \
  tests/consumers/consumer.cpp $(pkg-config --libs quorvex)
ldd "$scratch/cxx_consumer_old" | grep -q "libquorvex.so.1 => $prefix" || fail "the old C++ program does not use the installed library"
# "0000000000000000      DF *UND*<tab>0000000000000000 (QUORVEX_1)  quorvex::version()"
wanted=$(objdump -T "$scratch/cxx_consumer_old" | c++filt | cut -f2 | sed 's/^[0-9a-f]* *//; s/^\(([^)]*)\) */\1 /' |
         grep -E '(^| )(qz_|quorvex::)' | sort -u)
echo "$wanted" | sed 's/^/  needs /'
[ "$(awk '{print $1}' <<<"$wanted" | sort -u)" = "(QUORVEX_1)" ] || fail "the old C++ program needs other versions: $wanted"
[ "$(sed -n 's/^(QUORVEX_1) \(quorvex::.*\)/\1/p' <<<"$wanted" | sort)" = "$(printf '%s\n' "${first_cxx[@]}" | sort)" ] ||
  fail "the old C++ program does not call the four first-release C++ functions from the library"
(cd "$examples" && "$scratch/cxx_consumer_old" "${scripts[@]}" >"$scratch/cxx_consumer_old.out") ||
  fail "the C++ program built against the old header converted otherwise than the program"
grep -qx 'libquorvex 2.6c, formats: tts tt pjs tim pan sb zeg scr ssa sub' "$scratch/cxx_consumer_old.out" ||
  fail "the old C++ program read another version or format table: $(head -n 1 "$scratch/cxx_consumer_old.out")"

# Today's header keeps its inline functions apart from those: a program
# built against it without optimisation (so they are not inlined away)
# neither defines nor needs any of the four names, which would otherwise bind
# one copy in place of the other between the program and the library.
# shellcheck disable=SC2046
c++ -std=c++20 -O0 -o "$scratch/cxx_consumer_o0" tests/consumers/consumer.cpp $(pkg-config --cflags --libs quorvex)
clash=$(nm -D "$scratch/cxx_consumer_o0" | awk '{print $NF}' | c++filt | sed 's/@.*//' |
        grep -xF -f <(printf '%s\n' "${first_cxx[@]}") || true)
[ -z "$clash" ] || fail "a program built against today's header has the first release's names: $clash"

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
