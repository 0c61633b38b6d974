#!/usr/bin/env bash
# The Python module as a user installs it: a build of the library installed
# into a temporary prefix, the module installed with pip from the source
# tree into a virtual environment (no network: the system's setuptools,
# --no-build-isolation), then its tests, which compare it with the
# installed quorvex program on every example and end-to-end input, and
# mypy --strict on its type hints. The
# module finds libquorvex.so.1 by its SONAME, as on a system where it is
# installed. Last, the layout pip gives for a package's root (--root).
set -euo pipefail
cd "$(dirname "$0")/../.."

python=/usr/bin/python3
need=()
[ -x "$python" ] || need+=(python3)
"$python" -c 'import ensurepip' 2>/dev/null || need+=(python3-venv)
"$python" -c 'import setuptools' 2>/dev/null || need+=(python3-setuptools)
"$python" -m pip --version >/dev/null 2>&1 || need+=(python3-pip)
"$python" -m mypy --version >/dev/null 2>&1 || need+=(python3-mypy)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

fail() { echo "36-python: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The release build that CI made before this step, unless QUORVEX_LIBRARY_BUILD names another.
build=${QUORVEX_LIBRARY_BUILD:-build/release}
[ -f "$build/CMakeCache.txt" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build" >/dev/null
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libquorvex.so.1 -print -quit)")
[ -f "$libdir/libquorvex.so.1" ] || fail "the install lacks libquorvex.so.1"

# The module's type hints hold (py.typed promises them to type checkers).
(cd python && "$python" -m mypy --strict --cache-dir=/dev/null quorvex) || fail "mypy --strict finds faults in the module"

# pip builds in the folder it is given: a copy keeps the source tree clean.
cp -r python "$scratch/python"
"$python" -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/python" -m pip install -q --no-build-isolation --no-index "$scratch/python" ||
  fail "pip could not install the module"

export LD_LIBRARY_PATH="$libdir"
export QUORVEX_PROGRAM="$prefix/bin/quorvex"
unset QUORVEX_LIBRARY
where=$(cd "$scratch" && "$scratch/venv/bin/python" -c 'import quorvex; print(quorvex.__file__)')
case "$where" in "$scratch/venv/"*) ;; *) fail "the tests would use $where, not the installed module" ;; esac
echo "quorvex $( "$scratch/venv/bin/python" -c 'import quorvex; print(quorvex.version)') from $where"
"$scratch/venv/bin/python" -m unittest discover -v -s python/tests -t python/tests 2>&1 | tee "$scratch/unittest.log"
tail -n 3 "$scratch/unittest.log" | grep '^OK' >/dev/null || fail "the module's tests did not pass"
grep -q "skipped 'no quorvex program" "$scratch/unittest.log" &&
  fail "the comparisons with the program were skipped"

# What a Debian package of the module holds: pip's --root layout.
"$scratch/venv/bin/python" -m pip install -q --no-build-isolation --no-index --no-deps --root "$scratch/root" \
  "$scratch/python" || fail "pip could not install the module under a root"
for f in quorvex/__init__.py quorvex/py.typed; do
  [ -n "$(find "$scratch/root" -path "*/site-packages/$f")" ] || fail "pip --root left out $f"
done
echo "36-python: the module installs, loads libquorvex.so.1 and converts as the program"
