#!/usr/bin/env bash
# The bash completion of the options: offered after the switch and before
# the first file only, folders alone for --output-dir (as its own word, after
# "=" as bash splits it, and within one word), the ten extensions for --from.
#   options_test.sh COMPLETION-FILE
set -euo pipefail
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/t/dir" "$work/out1" "$work/other"
touch "$work/t/a.SSA" "$work/o.ssa" "$work/oops.txt"
cd "$work"

offers() {
  COMPLETION=$completion bash -c 'source "$COMPLETION"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _quorvex; printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' _ "$@"
}
failed=0
expect() {
  local want=$1
  shift
  local got
  got=$(offers "$@")
  if [ "$got" != "$want" ]; then
    echo "completion of '$*': offered '$got', not '$want'"
    failed=1
  fi
}
all='-- --crlf --from= --help --jobs= --no-clobber --output-dir= --quiet --recursive --verbose --version'
expect "$all -v -verbose" quorvex -
expect "--quiet" quorvex -v --q
expect "--no-clobber" quorvex --jobs 4 --no
expect "" quorvex a.ssa --q
expect "" quorvex -- --q
expect "other out1" quorvex --output-dir o
expect "other out1" quorvex --output-dir = o
expect "--output-dir=other --output-dir=out1" quorvex --output-dir=o
expect "sb scr ssa sub" quorvex --from = s
expect "sb scr ssa sub" quorvex --from s
expect "o.ssa other out1" quorvex --quiet o
expect "t/a.SSA t/dir" quorvex --recursive t/
exit $failed
