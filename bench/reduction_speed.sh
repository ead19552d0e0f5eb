#!/usr/bin/env bash
# How long halvorengraphe takes to reduce a full-colour photograph to 16
# colours and write it as MAG, side by side with pngquant reducing the
# same PNG to 16 colours as a PNG: both read the same file, choose a
# palette, dither and write. The aim is a ratio (halvorengraphe / pngquant) of
# at most 1 at 640 x 400; 4096 x 4096 shows how both grow. pngquant runs
# on every core, as it does by default, and on one thread, as halvorengraphe
# reduces a picture (a batch runs one picture per core instead).
#
#   bench/reduction_speed.sh [BUILD_DIR [RUNS [SIZES]]]
#
# BUILD_DIR holds hg_bench and halvorengraphe (default build/bench). Prints the
# best of RUNS wall times of each and their ratio, for each of SIZES
# (default "640x400 4096x4096").
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
runs=${2:-5}
sizes=${3:-640x400 4096x4096}
command -v pngquant > /dev/null || { echo "reduction speed: no pngquant" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hg-reduction.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/hg_bench" --write-inputs "$work"

# The best of RUNS wall times of a command, in seconds.
best_of() {
	local best=""
	for _ in $(seq "$runs"); do
		local start end
		start=$(date +%s.%N)
		"$@" > /dev/null 2>&1
		end=$(date +%s.%N)
		best=$(echo "$start $end ${best:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
	done
	echo "$best"
}

printf '%-10s %10s %10s %7s %12s %7s\n' size halvorengraphe pngquant ratio "one thread" ratio
for size in $sizes; do
	photo=$work/photo-$size.png
	"$build/halvorengraphe" convert "$work/photo-full-$size.bits" "$photo"
	ours=$(best_of "$build/halvorengraphe" --colors 16 convert -q "$photo" "$work/out.mag")
	theirs=$(best_of pngquant --force --output "$work/out.png" 16 "$photo")
	single=$(OMP_NUM_THREADS=1 best_of pngquant --force --output "$work/out.png" 16 "$photo")
	awk -v s="$size" -v a="$ours" -v b="$theirs" -v c="$single" \
		'BEGIN { printf "%-10s %9.3fs %9.3fs %7.2f %11.3fs %7.2f\n", s, a, b, a / b, c, a / c }'
done
