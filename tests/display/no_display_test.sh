#!/usr/bin/env bash
# Without a display the settings application says so in one line and
# fails.
#     no_display_test.sh <application>
set -uo pipefail
output=$(env -u DISPLAY "$1" 2>&1)
status=$?
lines=$(printf '%s\n' "$output" | wc -l)
echo "said: $output"
[ "$status" -ne 0 ] || { echo "FAILED: status 0"; exit 1; }
[ "$lines" -eq 1 ] || { echo "FAILED: $lines lines"; exit 1; }
echo "$output" | grep -q "display" || { echo "FAILED: the line does not mention the display"; exit 1; }
