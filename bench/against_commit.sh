#!/usr/bin/env bash
# The whole-process benchmarks against an older build of the program: the
# sources of COMMIT are built into FOLDER (kept there for the next run,
# never in the checkout), and BUILD_DIR's hg_bench then runs each case
# whose name matches FILTER beside the same command by that build, pair by
# pair, printing the ratio (x_baseline) and the peak memory's.
#
#   bench/against_commit.sh COMMIT [BUILD_DIR [FOLDER [FILTER]]]
#
# BUILD_DIR holds hg_bench (default build/bench); FOLDER defaults to
# $TMPDIR/hg-baseline-COMMIT; FILTER to the encoding cases (bits-to). An
# older build names its program translate or halvorengraphe, whichever it
# has.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --short "${1:?a commit}")
build=$(cd "${2:-build/bench}" && pwd)
folder=${3:-${TMPDIR:-/tmp}/hg-baseline-$commit}
filter=${4:-bits-to}

if [ ! -f "$folder/source/CMakeLists.txt" ]; then
	mkdir -p "$folder/source"
	git -C "$root" archive "$commit" | tar -x -C "$folder/source"
fi
cmake -S "$folder/source" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DHG_TESTS=OFF > /dev/null
cmake --build "$folder/build" -j "${JOBS:-6}" > /dev/null
program=""
for name in halvorengraphe translate; do
	if [ -x "$folder/build/$name" ]; then
		program=$folder/build/$name
		break
	fi
done
[ -n "$program" ] || { echo "against $commit: the build made no program" >&2; exit 1; }
echo "baseline: $commit ($program)"
HG_BASELINE=$program "$build/hg_bench" --benchmark_filter="$filter"
