# What the end-to-end tests of the halvorengraphe command share, sourced by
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
halvorengraphe() { "$TRANSLATE" "$@"; }
python() { /usr/bin/python3 "$@"; }

# No temporary file may be left in a folder.
expect_no_temporaries() {
	local left
	left=$(find "$1" -maxdepth 1 -name '.halvorengraphe-*' | head -n 1)
	[ -z "$left" ] || fail "temporary file left behind: $left"
}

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
	halvorengraphe convert "$1" "$work/a.bits"
	halvorengraphe convert "$2" "$work/b.bits"
	cmp -s <(tail -c +21 "$work/a.bits") <(tail -c +21 "$work/b.bits") \
		|| fail "pixels differ: $1 and $2"
}

# The command a file manager runs for the thumbnailer entry $1, one word
# an element of the array named $5: GLib reads the entry and splits the
# Exec line into words, with the size $2 and the quoted input $3 and
# output $4 put in for its codes, as the desktop's thumbnail factories do.
thumbnailer_command() {
	local -n into=$5
	mapfile -d '' into < <(python -c '
import sys
from gi.repository import GLib
entry, size, source, target = sys.argv[1:]
keys = GLib.KeyFile()
keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
line = keys.get_string("Thumbnailer Entry", "Exec")
codes = {"%": "%", "s": size, "i": GLib.shell_quote(source), "o": GLib.shell_quote(target)}
expanded, i = "", 0
while i < len(line):
    if line[i] == "%" and i + 1 < len(line):
        expanded += codes.get(line[i + 1], ""); i += 2
    else:
        expanded += line[i]; i += 1
sys.stdout.write("".join(word + "\0" for word in GLib.shell_parse_argv(expanded)[1]))
' "$1" "$2" "$3" "$4")
}
