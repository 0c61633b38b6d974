#!/usr/bin/env bash
# Install and package: installs into a temporary prefix and lists the files,
# makes the Debian package and lists its contents, and checks that apt-get
# would install it. Fails when the program, the manual page or the
# completion is missing. With CI set, the package is also installed for
# real, run, and purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v man >/dev/null || need+=(man-db)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

build=build/package
cmake --preset release -B "$build" -DQUORVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quorvex

fail() { echo "30-package: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into a temporary prefix:"
(cd "$prefix" && find . -type f | sort)
for f in bin/quorvex share/man/man1/quorvex.1 share/bash-completion/completions/quorvex; do
  [ -f "$prefix/$f" ] || fail "install lacks $f"
done
[ -x "$prefix/bin/quorvex" ] || fail "bin/quorvex is not executable"
"$prefix/bin/quorvex" | head -n 1 | grep -qx 'Quorvex 2.6c' || fail "installed program does not run"
groff -man -ww -z "$prefix/share/man/man1/quorvex.1" 2>&1 | grep . && fail "manual page has warnings"

# The completion offers folders and the ten extensions only.
comp=$(cd "$prefix" && mkdir -p t/dir && touch t/a.SSA t/b.sub t/c.txt t/d.tt &&
  bash -c 'source share/bash-completion/completions/quorvex
           COMP_WORDS=(quorvex t/); COMP_CWORD=1; _quorvex; printf "%s\n" "${COMPREPLY[@]}" | sort')
[ "$comp" = $'t/a.SSA\nt/b.sub\nt/d.tt\nt/dir' ] || fail "completion offered: $comp"

rm -f "$build"/quorvex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvex_2.6c_*.deb) || fail "no quorvex_2.6c .deb"
dpkg-deb -f "$deb" Package Version Depends
echo "package contents:"
dpkg-deb -c "$deb"
list=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/quorvex$' <<<"$list" || fail "package lacks usr/bin/quorvex"
grep -q ' \./usr/share/man/man1/quorvex\.1$' <<<"$list" || fail "package lacks the manual page"
grep -q ' \./usr/share/bash-completion/completions/quorvex$' <<<"$list" || fail "package lacks the completion"
[ "$(dpkg-deb -f "$deb" Version)" = 2.6c ] || fail "package version is not 2.6c"

apt-get install -s "./$deb" | grep -q '^Inst quorvex (2\.6c' || fail "apt-get would not install the package"
if [ -n "${CI:-}" ] && ! dpkg -s quorvex >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
  status=0
  /usr/bin/quorvex | head -n 1 | grep -qx 'Quorvex 2.6c' || status=1
  man -w quorvex >/dev/null || status=1
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvex >/dev/null
  [ $status -eq 0 ] || fail "the installed package does not work"
  echo "apt-get installed, ran and purged the package"
fi
