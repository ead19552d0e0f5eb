#!/usr/bin/env bash
# The benchmark suite builds and runs its small pictures once: every
# translation must succeed and every decoded picture must equal the one
# drawn; MAG decoding of large photographs beside memcpy; the whole
# processes beside their yardsticks (start-up and a small conversion
# beside a minimal libpng program, encoding beside the build of an older
# commit where the history has it); a photograph reduced to 16 colours,
# beside pngquant, in time and memory, and a set of photographs reduced
# to 16 and 256 colours, in how near they stay, beside ImageMagick and
# pngquant; and the PNGs of the collection's MAG files beside optipng's.
# Its figures vary with the machine and are not judged here.
set -euo pipefail
build="$ROOT/build/bench"
cmake -S "$ROOT" -B "$build" -G Ninja -DHG_BENCH=ON >/dev/null
cmake --build "$build" -j "$JOBS"
"$build/hg_bench" --benchmark_filter='640x400|64x64|start-up|decode(-to-MemoryIO)?/MAG.*/photo.*/4096x4096' \
	--benchmark_min_time=0.01
# The build before encoding regressed, as the baseline of encoding.
baseline=c5aaa6d
if git -C "$ROOT" cat-file -e "$baseline^{commit}" 2>/dev/null; then
	JOBS=$JOBS "$ROOT/bench/against_commit.sh" "$baseline" "$build" "$build/baseline-$baseline" \
		'bits-to'
fi
"$ROOT/bench/reduction_speed.sh" "$build" 3 "640x400 4096x4096"
photos=$(mktemp -d "${TMPDIR:-/tmp}/hg-photos.XXXXXX")
trap 'rm -rf "$photos"' EXIT
"$ROOT/bench/photo_set.sh" "$photos" "$build"
"$ROOT/bench/reduction_quality.py" "$build/halvorengraphe" "$photos"/*.png
"$ROOT/bench/png_size.sh" "$build" "$ROOT/../shared/corpus" 3
