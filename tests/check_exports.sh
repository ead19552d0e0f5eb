#!/usr/bin/env bash
# Lists the dynamic symbols an add-on file defines and compares them with
# the names it must export, no more and no fewer. Usage: check_exports.sh
# FILE NAME...
set -euo pipefail
addon=$1; shift
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')
actual=$(nm -D --defined-only "$addon" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
	echo "exported: $actual"
	echo "expected: $expected"
	exit 1
fi
echo "exports: $actual"
