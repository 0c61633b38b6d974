#!/usr/bin/env bash
# Several files at once under ThreadSanitizer: the program built with it
# converts every end-to-end input with --jobs=8 (with -v, one file handed out
# at a time, and without, in batches of a folder; with failing files among
# them), and the archive tests, which hold --jobs=8 and others
# to --jobs=1 byte for byte, run against it. Any report fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset tsan >/dev/null
cmake --build build/tsan --target quorvex quorvex_archive >/dev/null

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r tests/e2e "$work/tree"
for verbose in -v --quiet; do
  status=0
  rm -rf "$work/out"
  (cd "$work" && "$OLDPWD/build/tsan/quorvex" $verbose --jobs=8 --recursive --output-dir=out tree missing.pjs odd.txt \
     >console 2>errors) || status=$?
  if [ "$status" -ne 1 ] || grep ThreadSanitizer >/dev/null "$work/errors"; then
    cat "$work/errors"
    echo "37-jobs-tsan: $verbose --jobs=8 over the fixtures: exit status $status, or a ThreadSanitizer report" >&2
    exit 1
  fi
  echo "$verbose --jobs=8 over $(find "$work/out" -type f | wc -l) outputs: clean"
done
build/tsan/tests/quorvex_archive --gtest_brief=1
