#!/usr/bin/env bash
# The web page: built with scripts/build-web.sh, then driven in headless
# Chromium (its tests in web/tests/, on Node.js's own test runner),
# against the corpus and the native command that the suites before built.
set -euo pipefail
"$ROOT/scripts/build-web.sh" --tests
corpus=$ROOT/../shared/corpus
if [ ! -d "$corpus/mag" ]; then
	[ -n "${CI:-}" ] && { echo "70-web: the corpus is missing at $corpus" >&2; exit 1; }
	echo "70-web: no corpus at $corpus, the browser tests are skipped"
	exit 0
fi
HG_WEB_SITE="$ROOT/build/web" HG_WEB_TOOLS="$ROOT/build/web-tools" \
	HG_COMMAND="$ROOT/build/gcc/halvorengraphe" HG_CORPUS="$corpus" \
	node --test "$ROOT/web/tests/"
