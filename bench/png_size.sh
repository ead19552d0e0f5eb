#!/usr/bin/env bash
# How small halvorengraphe's PNGs are beside what optipng -o2 makes of the
# very same PNGs, and the time each takes: the PNGs of the real MAG files
# of the collection when it is there, else those of the benchmark
# pictures of 640 x 400. The aim is a size ratio (halvorengraphe / optipng) of at most
# 1.02.
#
#   bench/png_size.sh [BUILD_DIR [CORPUS_DIR [RUNS]]]
#
# BUILD_DIR holds hg_bench and halvorengraphe (default build/bench);
# CORPUS_DIR defaults to ../shared/corpus beside the project. Prints the
# total bytes of each and the best of RUNS wall times of converting all
# the files on one core, and of optimising them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build/bench}" && pwd)
corpus=${2:-$root/../shared/corpus}
runs=${3:-5}
command -v optipng > /dev/null || { echo "PNG size: no optipng" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hg-png-size.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -d "$corpus/mag" ]; then
	what="the collection's MAG files"
	inputs=("$corpus"/mag/*.mag)
else
	what="the benchmark pictures"
	"$build/hg_bench" --write-inputs "$work"
	inputs=("$work"/*-640x400.mag)
fi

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

total_bytes() { cat "$@" | wc -c; }

mkdir "$work/ours" "$work/optimised"
ours_time=$(best_of "$build/halvorengraphe" convert -q -j 1 -o "$work/ours" \
	"${inputs[@]}")
"$build/halvorengraphe" convert -q -j 1 -o "$work/ours" "${inputs[@]}"
# optipng writes each file anew into the folder, so every run starts from
# the same PNGs.
theirs_time=$(best_of optipng -quiet -o2 -clobber -dir "$work/optimised" "$work"/ours/*.png)
ours_bytes=$(total_bytes "$work"/ours/*.png)
theirs_bytes=$(total_bytes "$work"/optimised/*.png)
echo "PNG size of ${#inputs[@]} files, $what:"
printf '%-16s %10s %10s\n' "" bytes seconds
printf '%-16s %10d %9.3fs\n' halvorengraphe "$ours_bytes" "$ours_time"
printf '%-16s %10d %9.3fs\n' "optipng -o2" "$theirs_bytes" "$theirs_time"
awk -v a="$ours_bytes" -v b="$theirs_bytes" \
	'BEGIN { printf "size ratio %.4f (aim: at most 1.02)\n", a / b }'
