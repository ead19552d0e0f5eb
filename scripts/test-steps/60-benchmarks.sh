#!/usr/bin/env bash
# The benchmark suite builds and runs its small pictures once: every
# translation must succeed and every decoded picture must equal the one
# drawn; a photograph reduced to 16 colours, beside pngquant; and the
# PNGs of the collection's MAG files beside optipng's. Its figures vary
# with the machine and are not judged here.
set -euo pipefail
build="$ROOT/build/bench"
cmake -S "$ROOT" -B "$build" -G Ninja -DHG_BENCH=ON >/dev/null
cmake --build "$build" -j "$JOBS"
"$build/hg_bench" --benchmark_filter=640x400 --benchmark_min_time=0.01
"$ROOT/bench/reduction_speed.sh" "$build" 3 640x400
"$ROOT/bench/png_size.sh" "$build" "$ROOT/../shared/corpus" 3
