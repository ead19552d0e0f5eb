#!/usr/bin/env bash
# Sets up the machine, builds the translate command with its add-ons and
# converts the sample pictures: every sample to PNG, and one of those PNGs
# back to MAG, into out/samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/gcc
out=$root/out/samples

"$root/scripts/setup.sh"
echo "== building in build/gcc"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target translate

translate=$build/translate
rm -rf "$out"
mkdir -p "$out"
echo "== converting samples/ to PNG"
"$translate" convert -o "$out" --type png "$root"/samples/*.mki "$root"/samples/*.mag
echo "== converting one PNG back to MAG"
"$translate" convert "$out/landscape.png" "$out/landscape.mag"
"$translate" identify "$out"/*
echo
echo "The PNGs and landscape.mag (made from landscape.png) are in out/samples/."
echo "The command itself is build/gcc/translate; build/gcc/translate --help explains it."
