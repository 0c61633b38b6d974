# shellcheck shell=bash
# What the CI steps begin with; each step sources it from the top of the
# tree (". .ci/lib.sh"). It lives outside .ci/steps, where every script is
# run as a step of its own.
#   fail TEXT              says "STEP: TEXT" on standard error and ends the step
#   install_missing PKG... installs those Debian packages, when any are named
#   need_commands CMD[=PKG]...
#                          installs the package of each command not found
#                          (PKG, or one of the command's own name)
#   $scratch               a folder of the step's own, removed when it ends
#   install_release_build  brings the release build that CI made before the
#                          steps (or the one QUORVEX_LIBRARY_BUILD names) up to
#                          date and installs it into $scratch/prefix; sets
#                          $build and $prefix

step_name=$(basename "$0" .sh)
fail() { echo "$step_name: $*" >&2; exit 1; }

install_missing() {
  [ $# -gt 0 ] || return 0
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

need_commands() {
  local want=() c
  for c in "$@"; do
    command -v "${c%%=*}" >/dev/null || want+=("${c#*=}")
  done
  install_missing "${want[@]}"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

install_release_build() {
  build=${QUORVEX_LIBRARY_BUILD:-build/release}
  [ -f "$build/CMakeCache.txt" ] || cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" >/dev/null
  prefix="$scratch/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
}
