#!/usr/bin/env bash
# Lists the dynamic symbols an add-on file defines and compares them with
# the names of the translator protocol.
set -euo pipefail
addon=$1
expected="GetConfigMessage Identify MakeConfig Translate inputFormats outputFormats translatorInfo translatorName translatorVersion"
actual=$(nm -D --defined-only "$addon" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
	echo "exported: $actual"
	echo "expected: $expected"
	exit 1
fi
echo "exports: $actual"
