#!/usr/bin/env bash
# The install steps of docs/install.md, tried on a fresh clone of this
# checkout's commit as a new user would:
#   - configured without the tests and with GoogleTest out of reach
#     (QUORVEX_BUILD_TESTS=OFF), built and installed under a prefix in a
#     home folder of its own (~/.local);
#   - with the settings docs/install.md gives for such a prefix (PATH,
#     PKG_CONFIG_PATH, LD_LIBRARY_PATH, CMAKE_PREFIX_PATH, PYTHONPATH): the
#     program converts every example, a C program built through pkg-config
#     and one built through find_package(Quorvex 2.6) convert them as the
#     program does, find_package compares the version (2.6.3, text 2.6c)
#     and refuses 2.7 and 3, and the Python module of the clone (where it
#     has one) converts them too;
#   - with CI set, installed under /usr/local as root, where a program linked
#     through pkg-config loads libquorvex.so.1 once ldconfig has run; the
#     installed files are removed again afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v pkg-config >/dev/null || need+=(pkgconf)
command -v cc >/dev/null || need+=(gcc)
command -v git >/dev/null || need+=(git)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

fail() { echo "32-install: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

src="$scratch/quorvex"
git clone -q "$PWD" "$src"
home="$scratch/home"
mkdir -p "$home"
prefix="$home/.local"

# Configure, build and install as docs/install.md says, GoogleTest out of
# reach: a configure that looked for it would fail here.
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_INSTALL_PREFIX="$prefix" --no-warn-unused-cli >"$scratch/configure.log" ||
  { cat "$scratch/configure.log"; fail "configuring without the tests failed"; }
grep -qi '^GTEST' "$src/build/CMakeCache.txt" && fail "a configure without the tests looks for GoogleTest"
cmake --build "$src/build" -j8 >"$scratch/build.log" || { tail -n 30 "$scratch/build.log"; fail "the build failed"; }
cmake --install "$src/build" >/dev/null
for f in bin/quorvex share/man/man1/quorvex.1.gz include/quorvex/quorvex.h lib/libquorvex.so.1 lib/libquorvex.a \
         lib/pkgconfig/quorvex.pc lib/cmake/Quorvex/QuorvexConfig.cmake; do
  [ -e "$prefix/$f" ] || fail "the install under ~/.local lacks $f"
done

# The settings for a prefix under the home folder.
export HOME="$home"
export PATH="$HOME/.local/bin:$PATH"
export PKG_CONFIG_PATH="$HOME/.local/lib/pkgconfig"
export LD_LIBRARY_PATH="$HOME/.local/lib"
export CMAKE_PREFIX_PATH="$HOME/.local"
export MANPATH="$HOME/.local/share/man:"

examples="$scratch/examples"
cp -r "$src/examples" "$examples"
(cd "$examples" && quorvex *.* >/dev/null 2>&1) || true
scripts=()
for f in "$examples"/*.*; do
  case "$f" in *.qz) ;; *) scripts+=("$(basename "$f")") ;; esac
done
for f in "${scripts[@]}"; do [ -f "$examples/${f%.*}.qz" ] || fail "quorvex from ~/.local/bin wrote no .qz for $f"; done
[ "$(command -v quorvex)" = "$HOME/.local/bin/quorvex" ] || fail "PATH does not find ~/.local/bin/quorvex"
if command -v man >/dev/null; then
  [ "$(man -w quorvex)" = "$HOME/.local/share/man/man1/quorvex.1.gz" ] || fail "MANPATH does not find the manual page"
fi

# shellcheck disable=SC2046
cc -o "$scratch/c_pkgconfig" "$src/tests/consumers/consumer.c" $(pkg-config --cflags --libs quorvex)
ldd "$scratch/c_pkgconfig" | grep "libquorvex.so.1 => $HOME/.local/lib/" >/dev/null || fail "LD_LIBRARY_PATH does not find libquorvex.so.1"
(cd "$examples" && "$scratch/c_pkgconfig" "${scripts[@]}" >/dev/null) || fail "the pkg-config C program converted otherwise"

# find_package: the version as CMake compares it and as the program names it.
mkdir -p "$scratch/cmake"
cp "$src/tests/consumers/consumer.c" "$scratch/cmake/"
cat >"$scratch/cmake/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(install_check LANGUAGES C CXX)
find_package(Quorvex 2.6 REQUIRED)
if(NOT Quorvex_VERSION VERSION_EQUAL 2.6.3 OR NOT Quorvex_VERSION_TEXT STREQUAL "2.6c")
  message(FATAL_ERROR "Quorvex ${Quorvex_VERSION} (${Quorvex_VERSION_TEXT}), not 2.6.3 (2.6c)")
endif()
foreach(newer 2.7 3)
  find_package(Quorvex ${newer} QUIET)
  if(Quorvex_FOUND)
    message(FATAL_ERROR "find_package(Quorvex ${newer}) took ${Quorvex_VERSION}")
  endif()
endforeach()
add_executable(consumer consumer.c)
target_link_libraries(consumer PRIVATE Quorvex::quorvex)
EOF
cmake -S "$scratch/cmake" -B "$scratch/cmake/build" -DCMAKE_BUILD_TYPE=Release >"$scratch/cmake.log" ||
  { cat "$scratch/cmake.log"; fail "find_package(Quorvex 2.6) failed"; }
cmake --build "$scratch/cmake/build" >/dev/null
(cd "$examples" && "$scratch/cmake/build/consumer" "${scripts[@]}" >/dev/null) || fail "the find_package C program converted otherwise"

# The Python module of the clone, through PYTHONPATH, over the library
# that LD_LIBRARY_PATH finds.
if [ -f "$src/python/quorvex/__init__.py" ]; then
  (cd "$examples" && PYTHONPATH="$src/python" python3 - "${scripts[@]}" <<'EOF') || fail "the Python module converted otherwise"
import os, sys
import quorvex
for name in sys.argv[1:]:
    with open(name, "rb") as f:
        result = quorvex.convert(f.read(), os.path.splitext(name)[1])
    with open(os.path.splitext(name)[0] + ".qz", "rb") as f:
        assert result.output == f.read(), name
EOF
  python=" and the Python module"
fi
echo "installed under ~/.local without GoogleTest: the program, a C program through pkg-config and one through" \
     "find_package(Quorvex 2.6)${python:-} convert every example alike"

# Under /usr/local: the loader finds libquorvex.so.1 once ldconfig has run.
if [ -n "${CI:-}" ] && [ "$(id -u)" = 0 ] && [ ! -e /usr/local/lib/libquorvex.so.1 ]; then
  cmake -S "$src" -B "$src/build-usr-local" -DCMAKE_BUILD_TYPE=Release -DQUORVEX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$src/build-usr-local" -j8 >/dev/null
  find /usr/local -type d | sort >"$scratch/folders-before"
  cmake --install "$src/build-usr-local" >/dev/null
  status=0
  ldconfig
  # shellcheck disable=SC2046
  env -u LD_LIBRARY_PATH PKG_CONFIG_PATH=/usr/local/lib/pkgconfig \
    cc -o "$scratch/c_usr_local" "$src/tests/consumers/consumer.c" $(PKG_CONFIG_PATH=/usr/local/lib/pkgconfig pkg-config --cflags --libs quorvex) ||
    status=1
  (cd "$examples" && env -u LD_LIBRARY_PATH "$scratch/c_usr_local" "${scripts[@]}" >/dev/null) || status=1
  xargs -d '\n' rm -f <"$src/build-usr-local/install_manifest.txt"
  # The folders the install made, deepest first.
  find /usr/local -type d | sort | comm -13 "$scratch/folders-before" - | sort -r | xargs -r -d '\n' rmdir
  ldconfig
  [ $status -eq 0 ] || fail "a program linked through pkg-config does not run after installing under /usr/local and ldconfig"
  echo "installed under /usr/local: after ldconfig a program linked through pkg-config loads libquorvex.so.1; removed again"
fi
