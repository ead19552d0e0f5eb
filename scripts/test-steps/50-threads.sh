#!/usr/bin/env bash
# The loopers, the settings view and the settings window under
# ThreadSanitizer: windows run threads of their own beside the
# application's, and settings change on one thread while translations
# read them on others; translations on many threads at once, while the
# settings change under them; and halvorengraphe's batches, whose workers
# share the add-ons and a list they read as they go, and the stages of
# a conversion, which run on threads of their own joined by pipes.
set -euo pipefail
build="$ROOT/build/clang-tsan"
cmake -S "$ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHG_TSAN=ON >/dev/null
cmake --build "$build" -j "$JOBS"
# Reports go to files of their own, since the program tests keep what a
# command prints to standard error in their working folders, which are
# removed: so a report is shown whichever process made it, and fails the
# step even where a test does not look at that exit status.
reports="$build/thread-reports"
rm -rf "$reports" && mkdir -p "$reports"
# The checker lays out its shadow memory around where the kernel puts
# the program and its libraries; with that placement random, a run can now
# and then fail at start for reasons of layout alone. A fixed placement,
# where the machine allows it, keeps the step about threads.
fixed_layout=()
setarch "$(uname -m)" -R true 2> /dev/null && fixed_layout=(setarch "$(uname -m)" -R)
status=0
TSAN_OPTIONS="log_path=$reports/report ${TSAN_OPTIONS:-}" \
	"${fixed_layout[@]}" ctest --test-dir "$build" --output-on-failure -j "$JOBS" --timeout 600 \
	-R '^((Looper|Application|ConfigView|SettingsApp|Translate|Concurrency|StageChain|StreamPipe)\.|CommandLine\.(batch|samples)$|Batches\.files_from$)' \
	|| status=$?
for report in "$reports"/report*; do
	[ -e "$report" ] || continue
	echo "== $report"
	cat "$report"
	status=1
done
exit "$status"
