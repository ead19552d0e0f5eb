#!/usr/bin/env bash
# Sets up the machine, builds the programs and add-ons and
# converts the sample pictures: every sample to PNG, and one of those PNGs
# back to MAG, into out/samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# BUILD_DIR names another build folder (the tests use one of their own).
build=${BUILD_DIR:-$root/build/gcc}
out=$root/out/samples

"$root/scripts/setup.sh"
echo "== building in ${build#"$root"/}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
# Everything the install step installs, so that it can follow this one.
cmake --build "$build" -j "${JOBS:-$(nproc)}"

halvorengraphe=$build/halvorengraphe
rm -rf "$out"
mkdir -p "$out"
echo "== converting samples/ to PNG"
"$halvorengraphe" convert -o "$out" --type png "$root"/samples/*.mki "$root"/samples/*.mag
echo "== converting one PNG back to MAG"
"$halvorengraphe" convert "$out/landscape.png" "$out/landscape.mag"
"$halvorengraphe" identify "$out"/*
echo
echo "The PNGs and landscape.mag (made from landscape.png) are in ${out#"$root"/}/."
echo "The command itself is ${halvorengraphe#"$root"/}; ${halvorengraphe#"$root"/} --help explains it."
