#!/usr/bin/env bash
# What a new user does first, on a build that has only what building and
# running need: the sample conversion, then the install step after it.
set -euo pipefail
build="$ROOT/build/first-run"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
rm -rf "$build"
# As on a machine set up without the test packages.
cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
	-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
BUILD_DIR="$build" "$ROOT/scripts/convert-samples.sh" >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null
env -i "$prefix/bin/halvorengraphe" convert "$ROOT/samples/floor.mag" "$prefix/floor.png"
env -i "$prefix/bin/halvorengraphe" identify "$prefix/floor.png"
