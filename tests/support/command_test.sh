# What the end-to-end tests of the translate command share, sourced by
# each: the environment they run in (the program, the source and build
# folders, the collection), a working folder of their own that is removed
# afterwards, and the ways a case fails, is skipped (exit 77) or checks an
# exit status. Debian's Python, whose modules the checks use, is python.
: "${TRANSLATE:?}" "${SOURCE_DIR:?}" "${CORPUS_DIR:?}" "${BUILD_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }
translate() { "$TRANSLATE" "$@"; }
python() { /usr/bin/python3 "$@"; }

# Runs a command and checks its exit status.
expect_status() {
	local want=$1; shift
	local got=0
	"$@" || got=$?
	[ "$got" -eq "$want" ] || fail "exit status $got, not $want: $*"
}

# Where the collection must be there (CORPUS_REQUIRED=ON, as in CI), its
# absence fails a case that needs it; elsewhere the case is skipped.
need_corpus() {
	[ -d "$CORPUS_DIR/mag" ] && [ -d "$CORPUS_DIR/made" ] && return
	[ "${CORPUS_REQUIRED:-OFF}" = ON ] && fail "no collection at $CORPUS_DIR, which this build requires"
	skip "no collection at $CORPUS_DIR"
}

# The pixels of two images agree (both read back as bitmap streams),
# wherever they are placed: from byte 20 on, the header holds the row
# length and the data size, then come the rows.
expect_same_pixels() {
	translate convert "$1" "$work/a.bits"
	translate convert "$2" "$work/b.bits"
	cmp -s <(tail -c +21 "$work/a.bits") <(tail -c +21 "$work/b.bits") \
		|| fail "pixels differ: $1 and $2"
}
