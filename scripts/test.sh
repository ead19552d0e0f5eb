#!/usr/bin/env bash
# Sets up the machine, builds the project and runs every test suite:
# the unit and program tests with gcc, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer with clang, then the
# further steps in scripts/test-steps (in name order).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

"$root/scripts/setup.sh" --test

# Under CI (CI set) the corpus tests must find the collection.
require_corpus=OFF
[ -n "${CI:-}" ] && require_corpus=ON

configure_and_test() {
	local dir=$1; shift
	echo "== $dir"
	cmake -S "$root" -B "$root/build/$dir" -G Ninja -DHG_TESTS=ON \
		-DHG_REQUIRE_CORPUS=$require_corpus "$@" >/dev/null
	cmake --build "$root/build/$dir" -j "$jobs"
	ctest --test-dir "$root/build/$dir" --output-on-failure -j "$jobs" --timeout 600
}

configure_and_test gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
configure_and_test clang-sanitize -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHG_SANITIZE=ON

for step in "$root"/scripts/test-steps/*.sh; do
	[ -e "$step" ] || continue
	echo "== $(basename "$step" .sh)"
	ROOT="$root" JOBS="$jobs" bash "$step"
done
echo "all test suites passed"
