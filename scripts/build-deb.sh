#!/usr/bin/env bash
# Builds the Debian packages from this tree into build/deb/ (installing
# what building them needs first, with scripts/setup.sh), and checks them
# with lintian, which must find no error:
#     scripts/build-deb.sh
#     sudo apt install ./build/deb/*.deb
# The sources are copied into build/deb/source first, so that the packages
# and the build tree of dpkg-buildpackage (which it keeps beside the
# sources) stay inside build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
out=$root/build/deb
source=$out/source

"$root/scripts/setup.sh" --package
(cd "$root" && dpkg-checkbuilddeps) \
	|| { echo "build-deb: scripts/setup.sh lacks a build dependency of debian/control" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$source"
tar -C "$root" --exclude=./build --exclude=./out --exclude=./.git -cf - . | tar -C "$source" -xf -
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
	dpkg-buildpackage --build=binary --no-sign > "$out/build.log" 2>&1) \
	|| { tail -n 60 "$out/build.log"; echo "build-deb: the build failed (all of it in $out/build.log)" >&2; exit 1; }
changes=("$out"/halvorengraphe_*.changes)
lintian --fail-on error --tag-display-limit 0 "${changes[0]}" | tee "$out/lintian.log"
# The packages a user installs, with their debugging symbols apart.
mkdir -p "$out/debug"
mv "$out"/*-dbgsym_*.deb "$out/debug/"
ls "$out"/*.deb
