#!/usr/bin/env bash
# Writes the set of photographs the reduction quality is judged on into
# FOLDER as PNG files: the colour photographs of Debian's scikit-image
# data (its package is downloaded and unpacked there, not installed) and
# the benchmarks' drawn photograph, made by BUILD_DIR's hg_bench.
#
#   bench/photo_set.sh FOLDER [BUILD_DIR]
set -euo pipefail
folder=$(mkdir -p "${1:?a folder}" && cd "$1" && pwd)
build=$(cd "${2:-build/bench}" && pwd)
package=python3-skimage
names="astronaut chelsea coffee color hubble_deep_field ihc motorcycle_left motorcycle_right
	retina rocket"
work=$(mktemp -d "${TMPDIR:-/tmp}/hg-photos.XXXXXX")
trap 'rm -rf "$work"' EXIT

installed=/usr/lib/python3/dist-packages/skimage/data
data=$installed
if [ ! -d "$data" ]; then
	(cd "$work" && apt-get download -q "$package" > /dev/null)
	dpkg-deb -x "$work"/${package}_*.deb "$work/root"
	data=$work/root$installed
fi
for name in $names; do
	for kind in png jpg; do
		if [ -f "$data/$name.$kind" ]; then
			convert -quiet "$data/$name.$kind" "$folder/$name.png"
			break
		fi
	done
	[ -f "$folder/$name.png" ] || { echo "photo set: $name is not in $package" >&2; exit 1; }
done
"$build/hg_bench" --write-inputs "$work" > /dev/null
"$build/halvorengraphe" convert "$work/photo-full-640x400.bits" "$folder/photo.png"
