#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each one for FUZZ_SECONDS (60 by
# default), several at once; arguments name the targets to run, all by
# default. Each starts from seeds made by the test
# encoders, the real files of the shared corpus (when it is there) and the
# regression inputs. An input that breaks a target is left in
# build/fuzz/crashes/<target>/; it belongs in fuzz/regressions/<target>/
# with its fix.
set -euo pipefail
root=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-60}
build=$root/build/fuzz

# The build's HG_CORPUS_DIR names the collection, as for the tests; an
# HG_CORPUS_DIR in the environment sets it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHG_FUZZ=ON \
	${HG_CORPUS_DIR:+"-DHG_CORPUS_DIR=$HG_CORPUS_DIR"} >/dev/null
cmake --build "$build" -j "$jobs" --target hg_fuzzers

rm -rf "$build/seeds" "$build/crashes" "$build/logs"
"$build/hg_fuzz_seeds" "$build/seeds"
corpus=$(sed -n 's/^HG_CORPUS_DIR:PATH=//p' "$build/CMakeCache.txt")
if [ -d "$corpus" ]; then
	for target in read identify; do
		mkdir -p "$build/seeds/$target"
		cp "$corpus"/mag/*.mag "$corpus"/made/*.mag "$corpus"/made/*.mki "$build/seeds/$target/"
		chmod u+w "$build/seeds/$target"/*
	done
fi

run_target() {
	local target=$1 status=0
	mkdir -p "$build/corpus/$target" "$build/crashes/$target" "$build/seeds/$target"
	local inputs=("$build/corpus/$target" "$build/seeds/$target")
	[ -d "$root/fuzz/regressions/$target" ] && inputs+=("$root/fuzz/regressions/$target")
	"$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=131072 -malloc_limit_mb=4400 -rss_limit_mb=2560 \
		-print_final_stats=1 -artifact_prefix="$build/crashes/$target/" "${inputs[@]}" \
		>"$build/logs/$target.log" 2>&1 || status=$?
	echo "$status" >"$build/logs/$target.status"
}

mkdir -p "$build/logs"
parallel=$(( jobs < 6 ? jobs : 6 ))
# The targets named on the command line, or all of them.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
	for fuzzer in "$build"/*_fuzzer; do
		targets+=("$(basename "$fuzzer" _fuzzer)")
	done
fi
for target in "${targets[@]}"; do
	run_target "$target" &
	while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
		wait -n || true
	done
done
wait

failed=0
for target in "${targets[@]}"; do
	if [ "$(cat "$build/logs/$target.status")" = 0 ]; then
		runs=$(grep -E '^stat::number_of_executed_units' "$build/logs/$target.log" | awk '{print $2}' || true)
		coverage=$(grep -E '^#[0-9]+' "$build/logs/$target.log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | tail -1 || true)
		echo "fuzz $target: ${runs:-?} runs, ${coverage:-no coverage figure}"
	else
		echo "fuzz $target: FAILED, input kept in $build/crashes/$target/"
		tail -40 "$build/logs/$target.log"
		failed=1
	fi
done
exit "$failed"
