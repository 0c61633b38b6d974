#!/usr/bin/env bash
# The browser build: the WebAssembly module, the JavaScript package and the
# page (cmake --workflow --preset web, Debian's emscripten), the package's
# tarball (npm pack), installed into a project of its own and converting an
# example there, then the package's tests in Node against the native program on
# every example, end-to-end input and real script, a type check of its
# declarations, and the page's tests in
# Debian's Chromium (playwright-core from web/package-lock.json, no browser
# download) against the page served on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

fail() { echo "60-web: $*" >&2; exit 1; }

(cd web && npm ci --no-audit --no-fund)
cmake --workflow --preset web

# The native program to compare with: the release build that CI made before
# this step, unless QUORVEX_HOST_BUILD names another.
host=${QUORVEX_HOST_BUILD:-build/release}
[ -f "$host/CMakeCache.txt" ] || cmake --preset release -B "$host" >/dev/null
cmake --build "$host" --target quorvex
export QUORVEX="$PWD/$host/quorvex" QUORVEX_WEB_DIR="$PWD/build/web"

# npm pack gives a tarball with the module in it.
mkdir -p build/npm
tarball=$(cd web && npm pack --silent --pack-destination ../build/npm | tail -n 1)
tar -tzf "build/npm/$tarball" | grep -x 'package/quorvex.wasm' >/dev/null || fail "$tarball holds no quorvex.wasm"

# ... which installs into a project of its own (no network: it has no
# dependencies) and converts there as the program does.
consumer=$(mktemp -d)
trap 'rm -rf "$consumer"' EXIT
cp examples/talk.ssa "$consumer/"
tgz="$PWD/build/npm/$tarball"
(cd "$consumer" && npm init -y >/dev/null && npm install --offline --no-audit --no-fund "$tgz" >/dev/null)
(cd "$consumer" && "$QUORVEX" talk.ssa >/dev/null && mv talk.qz native.qz &&
  node --input-type=module -e '
    import { readFileSync, writeFileSync } from "node:fs";
    import { convert } from "quorvex";
    writeFileSync("talk.qz", convert(readFileSync("talk.ssa"), "ssa").output);' &&
  cmp native.qz talk.qz) || fail "the installed package does not convert talk.ssa as the program does"

cd web
node --test test/*.test.mjs
