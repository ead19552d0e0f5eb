#!/usr/bin/env bash
# Runs the tests of translations on many threads at once under
# ThreadSanitizer: a clang build with HG_TSAN in build/tsan.
set -euo pipefail
root=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
jobs=${JOBS:-$(nproc)}
build=$root/build/tsan

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHG_TSAN=ON >/dev/null
cmake --build "$build" -j "$jobs" --target hg_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	"$build/hg_tests" --gtest_filter='Concurrency.*'
