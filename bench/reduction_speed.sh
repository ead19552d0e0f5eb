#!/usr/bin/env bash
# How long halvorengraphe takes to reduce a full-colour photograph to 16
# colours and write it as MAG, side by side with pngquant reducing the
# same PNG to 16 colours as a PNG: both read the same file, choose a
# palette, dither and write. Both run on one core, pngquant on one thread
# (a batch runs one picture per core); pngquant on every core is printed
# too. The aims are a time ratio (halvorengraphe / pngquant) of at most 1
# and a peak memory ratio of at most 1.2.
#
#   bench/reduction_speed.sh [BUILD_DIR [RUNS [SIZES]]]
#
# BUILD_DIR holds hg_bench and halvorengraphe (default build/bench). Prints
# the best of RUNS wall times of each and their ratio, and the peak
# resident memory of each and its ratio, for each of SIZES (default
# "640x400 4096x4096").
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
runs=${2:-5}
sizes=${3:-640x400 4096x4096}
command -v pngquant > /dev/null || { echo "reduction speed: no pngquant" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "reduction speed: no GNU time (/usr/bin/time)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hg-reduction.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/hg_bench" --write-inputs "$work"
# The first processor this script may run on.
core=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')

# The best of RUNS wall times of a command, in seconds, and its largest
# peak resident memory in MiB, as "seconds MiB". A process's peak counts
# what it held before it became the command, and a child of Python holds
# the interpreter's pages (some 14 MiB): so each run is started through
# GNU time, a small program, which reads the command's own peak. Both
# commands bear its start alike.
best_of() {
	python3 - "$runs" "$work/peak" "$@" <<'PYTHON'
import subprocess, sys, time
best, peak = None, 0
for _ in range(int(sys.argv[1])):
    start = time.monotonic()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", sys.argv[2]] + sys.argv[3:],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    seconds = time.monotonic() - start
    best = seconds if best is None else min(best, seconds)
    with open(sys.argv[2]) as told:
        peak = max(peak, int(told.read().split()[-1]))
print(best, peak / 1024)
PYTHON
}

printf '%-10s %10s %10s %7s %9s %9s %7s %12s\n' size halvorengraphe pngquant ratio "MiB" "pq MiB" ratio "pq threads"
for size in $sizes; do
	photo=$work/photo-$size.png
	"$build/halvorengraphe" convert "$work/photo-full-$size.bits" "$photo"
	read -r ours oursPeak < <(best_of taskset -c "$core" "$build/halvorengraphe" --colors 16 \
		convert -q "$photo" "$work/out.mag")
	read -r theirs theirsPeak < <(OMP_NUM_THREADS=1 best_of taskset -c "$core" pngquant --force \
		--output "$work/out.png" 16 "$photo")
	read -r threaded _ < <(best_of pngquant --force --output "$work/out.png" 16 "$photo")
	awk -v s="$size" -v a="$ours" -v b="$theirs" -v p="$oursPeak" -v q="$theirsPeak" -v c="$threaded" \
		'BEGIN { printf "%-10s %9.3fs %9.3fs %7.2f %9.1f %9.1f %7.2f %11.3fs\n", s, a, b, a / b, p, q, p / q, c }'
done
