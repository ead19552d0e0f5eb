#!/usr/bin/env bash
# How `halvorengraphe convert -j N` scales over many files against -j 1: the
# 640 x 400 benchmark pictures (MAG and MAKI), COPIES of each, converted
# to PNG and to bitmap streams, and their bitmap streams encoded back as
# MAG. Pictures of one size keep the batch even: a few large files at the
# end of a queue would leave workers idle and measure the queue, not the
# codecs.
#
# Prints the best of RUNS wall times per job count, the speed-up over
# -j 1 and that speed-up per job (the aim is 0.8 or more on as many
# cores, up to 8), and beside it the speed-up per job of as many separate
# single-job processes: where both fall short together, the machine
# (shared memory, clocks that drop when many cores run, other work) sets
# the limit, not the program.
#
#   bench/convert_scaling.sh [BUILD_DIR [COPIES [RUNS]]]
#
# BUILD_DIR holds hg_bench and halvorengraphe (default build/bench). The batch
# lives under $TMPDIR; a memory-backed one keeps the disk out of the
# figures.
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
copies=${2:-128}
runs=${3:-3}
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/hg-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/pictures"
"$build/hg_bench" --write-inputs "$work/pictures"
mkdir "$work/decode" "$work/encode"
# A name per copy and per format, so that no two inputs share an output.
for file in "$work"/pictures/*-640x400.*; do
	name=$(basename "$file")
	stem=${name%.*}
	extension=${name##*.}
	target=$work/decode
	[ "$extension" = bits ] && target=$work/encode
	for i in $(seq "$copies"); do
		ln "$file" "$target/$stem-$extension-$i.$extension"
	done
done

# The best of RUNS wall times of a command.
best_of() {
	local best=""
	for _ in $(seq "$runs"); do
		rm -rf "$work"/out*
		local start end
		start=$(date +%s.%N)
		"$@" >/dev/null
		end=$(date +%s.%N)
		best=$(echo "$start $end ${best:-1e9}" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
	done
	echo "$best"
}

# One halvorengraphe with N jobs over all the files.
one_process() {
	local jobs=$1 type=$2; shift 2
	"$build/halvorengraphe" convert -j "$jobs" --type "$type" -o "$work/out" "$@"
}

# N translates with one job each over a share of the files, side by
# side: what the machine itself gives N independent workers.
separate_processes() {
	local count=$1 type=$2; shift 2
	local files=("$@") part
	for part in $(seq 0 $((count - 1))); do
		local share=()
		for ((i = part; i < ${#files[@]}; i += count)); do
			share+=("${files[i]}")
		done
		"$build/halvorengraphe" convert -j 1 --type "$type" -o "$work/out$part" "${share[@]}" &
	done
	wait
}

# Speed-up over -j 1 and per job, for the program and, as the ceiling
# the machine sets, for as many separate processes.
measure() {
	local label=$1 type=$2; shift 2
	echo "$label: $# files, $cores cores"
	printf '  %4s %9s %9s %9s %18s\n' jobs seconds speed-up per-job "separate per-job"
	local single=""
	for jobs in 1 2 4 8; do
		[ "$jobs" -le "$cores" ] || break
		local t p
		t=$(best_of one_process "$jobs" "$type" "$@")
		single=${single:-$t}
		p=$(best_of separate_processes "$jobs" "$type" "$@")
		awk -v n="$jobs" -v t="$t" -v s="$single" -v p="$p" \
			'BEGIN { printf "  %4d %9.3f %9.2f %9.2f %18.2f\n", n, t, s / t, s / t / n, s / p / n }'
	done
}

measure "MAG and MAKI to PNG" png "$work"/decode/*
measure "MAG and MAKI to bitmap streams" bits "$work"/decode/*
measure "bitmap streams to MAG" mag "$work"/encode/*
