#!/usr/bin/env bash
# The benchmark suite builds and runs its small pictures once: every
# translation must succeed and every decoded picture must equal the one
# drawn. Its figures vary with the machine and are not judged here.
set -euo pipefail
build="$ROOT/build/bench"
cmake -S "$ROOT" -B "$build" -G Ninja -DHG_BENCH=ON >/dev/null
cmake --build "$build" -j "$JOBS"
"$build/hg_bench" --benchmark_filter=640x400 --benchmark_min_time=0.01
