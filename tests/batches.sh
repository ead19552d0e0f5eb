#!/usr/bin/env bash
# End-to-end tests of halvorengraphe's batches for large collections (lists of
# inputs, re-runs, reports, GNU parallel over several hosts), of --scale,
# of the command's usage messages and of its bash completion. Usage:
# batches.sh CASE.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/command_test.sh"

samples=("$SOURCE_DIR"/samples/*.mki "$SOURCE_DIR"/samples/*.mag)

# The report's lines as "input status reason width height colours", one
# a line, sorted; the JSON is read by Python's own parser.
report_table() {
	python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    assert set(r) == {"input", "output", "status", "reason", "width", "height", "colours",
                      "milliseconds"}, r
    assert isinstance(r["milliseconds"], (int, float)) and r["milliseconds"] >= 0, r
    print(r["input"].rsplit("/", 1)[-1], r["status"], r["reason"], r["width"], r["height"],
          r["colours"])
' "$1" | sort
}

case_files_from() {
	mkdir folder.mag
	printf '%s\n' "${samples[@]}" missing.mag "" folder.mag > list.txt
	local status=0
	halvorengraphe convert -o out --files-from list.txt --report report.jsonl \
		> summary.txt 2> errors.txt || status=$?
	[ "$status" -eq 1 ] || fail "exit status $status with a missing input: $(cat errors.txt)"
	cat > expected.txt <<-LINES
	circles200.mag converted None 640 400 8
	floor.mag converted None 640 400 9
	folder.mag failed it is a folder, not an image None None None
	landscape.mki converted None 640 400 13
	missing.mag failed no such file or directory None None None
	mosaic.mki converted None 640 400 16
	wheel.mag converted None 384 256 256
	LINES
	diff -u expected.txt <(report_table report.jsonl) || fail "the report"
	grep -qx "converted 5 of 7 files to PNG in out" summary.txt || fail "summary: $(cat summary.txt)"
	[ "$(wc -l < errors.txt)" -eq 2 ] || fail "not one line for each failure: $(cat errors.txt)"
	grep -qxF "halvorengraphe: missing.mag: no such file or directory" errors.txt || fail "$(cat errors.txt)"
	local sample
	for sample in "${samples[@]}"; do
		local name=${sample##*/}
		expect_same_pixels "out/${name%.*}.png" "$sample"
	done

	# The same list from standard input, NUL-separated, with a path that
	# holds a newline, after inputs on the command line; -q keeps the
	# summary back, not the failures.
	cp "$SOURCE_DIR/samples/floor.mag" "$(printf 'two\nlines.mag')"
	printf '%s\0' "$(printf 'two\nlines.mag')" missing.mag | expect_status 1 halvorengraphe convert -q \
		-o piped --null --files-from - --report piped.jsonl "$SOURCE_DIR/samples/wheel.mag" \
		> quiet.txt 2> errors.txt
	[ ! -s quiet.txt ] || fail "-q printed: $(cat quiet.txt)"
	grep -qxF "halvorengraphe: missing.mag: no such file or directory" errors.txt || fail "$(cat errors.txt)"
	[ "$(wc -l < piped.jsonl)" -eq 3 ] || fail "report of the piped list: $(cat piped.jsonl)"
	expect_same_pixels "piped/$(printf 'two\nlines').png" "$SOURCE_DIR/samples/floor.mag"
	[ -f piped/wheel.png ] || fail "an input of the command line was left out"

	# What a conversion loses is the reason of a converted line.
	halvorengraphe convert -q --colors 16 --report reduced.jsonl "$SOURCE_DIR/samples/wheel.mag" \
		reduced.mag
	grep -q '"status":"converted","reason":"256 colours reduced to 16"' reduced.jsonl \
		|| fail "report of a reduction: $(cat reduced.jsonl)"

	# Two inputs of one name: the later one fails, naming the first.
	mkdir again
	cp "$SOURCE_DIR/samples/floor.mag" again/
	printf '%s\n' "$SOURCE_DIR/samples/floor.mag" again/floor.mag > twice.txt
	expect_status 1 halvorengraphe convert -o twice --files-from twice.txt > /dev/null 2> errors.txt
	grep -qxF "halvorengraphe: again/floor.mag: its output twice/floor.png is also that of the input on line 1 of twice.txt" \
		errors.txt || fail "same output name: $(cat errors.txt)"

	# Lists that cannot be used.
	expect_status 1 halvorengraphe convert -o out --files-from no-such-list 2> errors.txt
	grep -qxF "halvorengraphe: cannot read the list no-such-list: no such file or directory" errors.txt \
		|| fail "missing list: $(cat errors.txt)"
	expect_status 2 halvorengraphe convert --files-from list.txt 2> /dev/null
}

# Pictures of one name in different folders, kept apart under the output
# folder by their own folders.
case_keep_folders() {
	mkdir -p disks/one disks/two/deep
	cp "$SOURCE_DIR/samples/floor.mag" disks/one/title.mag
	cp "$SOURCE_DIR/samples/wheel.mag" disks/two/deep/title.mag
	cp "$SOURCE_DIR/samples/mosaic.mki" disks/title.mki
	find disks -name 'title.*' -print0 \
		| halvorengraphe convert -q -o out --keep-folders --null --files-from - "./disks/../disks/title.mki" \
			"$work/disks/one/title.mag" 2> errors.txt && fail "a path with .. was taken"
	expect_same_pixels out/disks/one/title.png disks/one/title.mag
	expect_same_pixels out/disks/two/deep/title.png disks/two/deep/title.mag
	expect_same_pixels out/disks/title.png disks/title.mki
	expect_same_pixels "out/${work#/}/disks/one/title.png" disks/one/title.mag
	grep -qxF "halvorengraphe: ./disks/../disks/title.mki: with --keep-folders, a path with .. would lead out of out" \
		errors.txt || fail "$(cat errors.txt)"
	[ "$(wc -l < errors.txt)" -eq 1 ] || fail "$(cat errors.txt)"
	expect_status 2 halvorengraphe convert --keep-folders a.mag b.png 2> /dev/null
}

# A re-run converts only what is missing, and leaves what exists alone.
case_skip_existing() {
	halvorengraphe convert -o out "${samples[@]}" > /dev/null
	rm out/wheel.png
	echo "kept" > out/floor.png
	# An empty output is what an interrupted run leaves: missing, not kept.
	: > out/mosaic.png
	printf '%s\n' "${samples[@]}" | halvorengraphe convert -o out --files-from - --skip-existing \
		--report report.jsonl > summary.txt
	expect_same_pixels out/mosaic.png "$SOURCE_DIR/samples/mosaic.mki"
	grep -qx "converted 2 of 5 files to PNG in out (3 skipped: their outputs exist)" summary.txt \
		|| fail "summary: $(cat summary.txt)"
	[ "$(cat out/floor.png)" = kept ] || fail "an existing output was replaced"
	expect_same_pixels out/wheel.png "$SOURCE_DIR/samples/wheel.mag"
	grep -c '"status":"skipped","reason":"the output exists"' report.jsonl | grep -qx 3 \
		|| fail "report: $(cat report.jsonl)"
	grep -q '"input":"[^"]*wheel.mag","output":"out/wheel.png","status":"converted"' report.jsonl \
		|| fail "report: $(cat report.jsonl)"
	# One file: skipped as well, and said so with -v.
	halvorengraphe convert -v --skip-existing "$SOURCE_DIR/samples/floor.mag" out/floor.png 2> said.txt
	[ "$(cat out/floor.png)" = kept ] || fail "IN OUT replaced an existing output"
	grep -qxF "halvorengraphe: $SOURCE_DIR/samples/floor.mag: out/floor.png exists, left as it is" said.txt \
		|| fail "-v: $(cat said.txt)"
}

# Paths as old disks hold them, in Shift-JIS bytes or not UTF-8 at all: the
# report gives each back byte for byte; outputs get UTF-8 names decoded
# from Shift-JIS, folders too, and a name that is not Shift-JIS fails.
case_file_names() {
	local disk; disk=$(printf 'disk\x83\x66\x83\x42\x83\x58\x83\x4e')  # disk + ディスク
	mkdir -p "$disk/sub"
	# NAME in the disk's folder|the UTF-8 name of its output, or - when none
	# and then the name as messages show it, its bytes that are not UTF-8
	# escaped
	local table=(
		"$(printf '\x89\xe6\x91\x9c.MAG')|画像.png"               # 画像
		"$(printf 'sub/\x83\x65\x83\x58\x83\x67.mag')|sub/テスト.png"  # テスト
		"$(printf 'pc98\x87\x40.mag')|pc98①.png"                  # a PC-98 extra row
		"plain.mag|plain.png"
		"$(printf 'bad\xff\xfe.mag')|-|bad\\xFF\\xFE.mag"           # no Shift-JIS
		"$(printf 'half\x89.mag')|-|half\\x89.mag"                 # half a character
	)
	local row name want said
	for row in "${table[@]}"; do
		IFS='|' read -r name want said <<< "$row"
		cp "$SOURCE_DIR/samples/floor.mag" "$disk/$name"
	done
	find "$disk" -type f -print0 > list.bin
	expect_status 1 halvorengraphe convert -q -o out --keep-folders --shift-jis-names --null \
		--files-from list.bin --report report.jsonl 2> errors.txt
	for row in "${table[@]}"; do
		IFS='|' read -r name want said <<< "$row"
		if [ "$want" = - ]; then
			grep -qF "/$said: its name is not valid Shift-JIS, so it has no UTF-8 name" errors.txt \
				|| fail "$name: $(cat errors.txt)"
		else
			expect_same_pixels "out/diskディスク/$want" "$disk/$name"
		fi
	done
	[ "$(find out -type f | wc -l)" -eq 4 ] || fail "outputs: $(find out -type f)"
	# Without --keep-folders, the name alone.
	halvorengraphe convert -q -o flat --shift-jis-names "$disk/sub"/*
	[ -f flat/テスト.png ] || fail "flat: $(ls flat)"

	# Every path of the report comes back as its bytes: from input_bytes
	# where it is not UTF-8, else from the text itself.
	python3 - report.jsonl list.bin <<-'PY' || fail "report: $(cat report.jsonl)"
	import json, os, sys
	listed = set(open(sys.argv[2], "rb").read().split(b"\0")) - {b""}
	told = set()
	for line in open(sys.argv[1], "rb"):
	    r = json.loads(line)
	    for key in ("input", "output"):
	        if key + "_bytes" in r:
	            raw = bytes.fromhex(r[key + "_bytes"])
	            assert "\ufffd" in r[key] and raw.decode("utf-8", "replace") == r[key], r
	        else:
	            raw = r[key].encode("utf-8")
	        if key == "input":
	            told.add(raw)
	        elif r["status"] == "converted":
	            assert os.path.exists(raw), r
	assert told == listed, (told, listed)
	PY
}

# Outputs beside their inputs, as collectors convert a folder in place;
# an input is never overwritten, and reruns add to one report.
case_beside() {
	mkdir -p disk/sub
	cp "$SOURCE_DIR/samples/floor.mag" disk/TITLE.MAG
	cp "$SOURCE_DIR/samples/mosaic.mki" disk/sub/mosaic.mki
	cp "$SOURCE_DIR/samples/wheel.mag" wheel.mag
	halvorengraphe convert --beside --report-append report.jsonl disk/TITLE.MAG disk/sub/mosaic.mki \
		wheel.mag > summary.txt
	grep -qx "converted 3 of 3 files to PNG beside them" summary.txt || fail "$(cat summary.txt)"
	expect_same_pixels disk/TITLE.png disk/TITLE.MAG
	expect_same_pixels disk/sub/mosaic.png disk/sub/mosaic.mki
	expect_same_pixels wheel.png wheel.mag
	# Into MAG beside themselves: the MAG input would be its own output,
	# and the PNG's output is that input.
	cp wheel.mag before.mag
	expect_status 1 halvorengraphe convert -q --beside --type mag wheel.mag wheel.png 2> errors.txt
	cmp -s before.mag wheel.mag || fail "an input was overwritten"
	grep -qxF "halvorengraphe: wheel.mag: its output wheel.mag would be the input itself" errors.txt \
		|| fail "$(cat errors.txt)"
	[ "$(wc -l < errors.txt)" -eq 2 ] || fail "$(cat errors.txt)"
	# A rerun, cut short in its last line, adds to the same report.
	printf '{"input": "cut sh' >> report.jsonl
	rm wheel.png
	halvorengraphe convert -q --beside --skip-existing --report-append report.jsonl disk/TITLE.MAG \
		wheel.mag
	python3 - report.jsonl <<-'PY' || fail "report: $(cat report.jsonl)"
	import json, sys
	lines = open(sys.argv[1]).read().split("\n")
	assert lines[-1] == "" and lines[3] == '{"input": "cut sh', lines
	got = [(r["input"], r["status"]) for r in map(json.loads, lines[:3] + lines[4:-1])]
	assert got[3:] == [("disk/TITLE.MAG", "skipped"), ("wheel.mag", "converted")], got
	PY
	expect_status 2 halvorengraphe convert --beside -o out wheel.mag 2> /dev/null
	expect_status 2 halvorengraphe convert --report a --report-append b -o out wheel.mag 2> /dev/null
}

# Each conversion depends on its one file only, so GNU parallel can spread
# a collection over hosts, as the README shows. The hosts here are
# folders of this machine, reached by a stand-in for ssh that runs the
# command in the host's folder; parallel sends each file there, brings the
# PNG back and cleans up as it would over ssh. ":" is this machine itself,
# whose files stay where they are.
case_parallel_hosts() {
	command -v parallel > /dev/null && command -v rsync > /dev/null || skip "no GNU parallel or rsync"
	mkdir -p collection/disk1 collection/disk2 hosts
	cp "$SOURCE_DIR/samples/floor.mag" "$SOURCE_DIR/samples/landscape.mki" collection/disk1/
	cp "$SOURCE_DIR/samples/floor.mag" "$SOURCE_DIR/samples/wheel.mag" collection/disk2/
	cat > fake-ssh <<-'SCRIPT'
	#!/usr/bin/env bash
	while [[ $1 == -* ]]; do
		case $1 in -l|-o|-p|-i|-S|-F|-E) shift 2 ;; *) shift ;; esac
	done
	host=$1; shift
	[ "${1:-}" = -- ] && shift
	echo "$host" >> "$HOSTS/used"
	mkdir -p "$HOSTS/$host" && cd "$HOSTS/$host" && HOME=$PWD exec bash -c "$*"
	SCRIPT
	chmod +x fake-ssh
	(
		cd collection
		# parallel quotes the remote command for the shell SHELL names, and
		# the stand-in runs it with bash; CI may leave SHELL unset.
		# The stand-in is found on PATH: parallel and rsync split the
		# command they are given at spaces.
		export HOSTS=$work/hosts PATH=$(dirname "$TRANSLATE"):$work:$PATH SHELL=$(command -v bash)
		find . \( -name '*.mag' -o -name '*.mki' \) -print0 \
			| parallel -0 --ssh fake-ssh -S 2/alpha,2/beta,1/: \
				--transferfile {} --return {.}.png --cleanup \
				halvorengraphe convert -q --report - {} {.}.png > ../report.jsonl
	) || fail "parallel failed"
	[ "$(wc -l < report.jsonl)" -eq 4 ] || fail "report: $(cat report.jsonl)"
	grep -qx alpha hosts/used && grep -qx beta hosts/used || fail "not both hosts were used"
	[ -z "$(find hosts/alpha hosts/beta -type f)" ] || fail "files left on a host"
	local file
	for file in disk1/floor disk1/landscape disk2/floor disk2/wheel; do
		expect_same_pixels "collection/$file.png" "$(ls "collection/$file".m*)"
	done
}

# Nearest-neighbour enlargement: every pixel a square, the colours kept,
# so a 16-colour picture stays an indexed PNG; the read setting comes
# first, then the enlargement.
case_scale() {
	command -v convert > /dev/null || skip "no ImageMagick"
	local circles=$SOURCE_DIR/samples/circles200.mag
	local geometry case
	while read -r geometry case; do
		# shellcheck disable=SC2086
		halvorengraphe convert --scale 2 $case "$circles" big.png
		[ "$(halvorengraphe identify big.png)" = "big.png: PNG image, 4-bit indexed, image/png, $geometry" ] \
			|| fail "--scale 2 $case: $(halvorengraphe identify big.png)"
		# shellcheck disable=SC2086
		halvorengraphe convert $case "$circles" small.png
		convert small.png -sample 200% -depth 8 rgb:expected.rgb
		convert big.png -depth 8 rgb:scaled.rgb
		cmp -s expected.rgb scaled.rgb || fail "--scale 2 $case is not every pixel doubled"
	done <<-CASES
	1280x800 --aspect=correct
	1280x400 --aspect=normal
	CASES
	pngcheck big.png > /dev/null 2>&1 || ! command -v pngcheck > /dev/null || fail "pngcheck: big.png"
	# PNM output, against netpbm's own nearest-neighbour enlargement.
	if command -v pamenlarge > /dev/null; then
		halvorengraphe convert --type ppm "$circles" - | pamenlarge 3 > theirs.ppm
		halvorengraphe convert --scale 3 --type ppm "$circles" - > ours.ppm
		cmp -s theirs.ppm ours.ppm || fail "--scale 3 to PPM is not what pamenlarge 3 makes"
	fi
	halvorengraphe convert --scale 3 "$SOURCE_DIR/samples/wheel.mag" wheel.png
	[ "$(halvorengraphe identify wheel.png)" = "wheel.png: PNG image, 8-bit indexed, image/png, 1152x768" ] \
		|| fail "256 colours: $(halvorengraphe identify wheel.png)"
	# The position grows with the picture; a batch scales every output.
	need_corpus
	halvorengraphe convert --scale 2 "$CORPUS_DIR/mag/pctv_sasa4.mag" placed.mag
	[ "$(halvorengraphe identify placed.mag | sed 's/.*, //')" = "768x800+160+0" ] \
		|| fail "position: $(halvorengraphe identify placed.mag)"
	halvorengraphe convert -o batch --scale 2 "${samples[@]}" > /dev/null
	[ "$(halvorengraphe identify batch/mosaic.png | sed 's/.*, //')" = "1280x800" ] || fail "batch"
	# A picture that would outgrow a bitmap stream is refused.
	{
		printf 'bits\0\0\0\0\0\0\0\0\x44\xf9\xe0\0\x44\xf9\xe0\0'   # bounds 0, 0, 1999, 1999
		printf '\0\0\x1f\x40\0\0\0\x08\x00\xf4\x24\x00'         # rowBytes, B_RGB32, dataSize
		head -c 16000000 /dev/zero
	} > wide.bits
	expect_status 1 halvorengraphe convert --scale 64 wide.bits wide.png 2> refused.txt
	grep -qxF "halvorengraphe: wide.bits: the picture enlarged would be larger than a bitmap stream can be" \
		refused.txt || fail "$(cat refused.txt)"
}

# Usage mistakes: one short line that names the mistake, exit status 2.
case_messages() {
	mkdir somedir
	local line
	while IFS='|' read -r arguments message; do
		eval "set -- $arguments"
		expect_status 2 halvorengraphe "$@" 2> said.txt
		line=$(head -n 1 said.txt)
		[ "$line" = "halvorengraphe: $message" ] || fail "halvorengraphe $arguments said: $(cat said.txt)"
	done <<-CASES
	|name a command: convert, identify, thumbnail or list
	frobnicate|frobnicate is not a command; the commands are convert, identify, thumbnail and list
	conv|conv is not a command; did you mean convert?
	convert --fit 0 a.mag b.png|--fit: 0 is not a whole number from 1 to 1073741824
	convert -j 0 -o out a.mag|--jobs: 0 is not a whole number from 1 to 4096
	convert --scale 65 a.mag b.png|--scale: 65 is not a whole number from 1 to 64
	convert --scale 2 --fit 9 a.mag b.png|--fit and --scale cannot be combined
	--colors 17 identify a.mag|--colors: 17 is not one of 16 or 256
	convert --aspect sideways a.mag b.png|--aspect: sideways is not one of normal or correct
	convert --type gif a.mag b.png|--type: gif is not one of png, mag, ppm, pam, pnm or bits
	identify|identify needs the files to describe
	thumbnail a.mag|thumbnail: output is required
	convert|convert needs IN and OUT, or -o FOLDER and the inputs
	convert a.mag somedir/|somedir/ is a folder; to convert into it, use -o somedir/
	convert a.mag somedir|somedir is a folder; to convert into it, use -o somedir
	convert a.mag picture|cannot tell the output type of picture; name it .png, .mag, .ppm, .pam, .pnm or .bits, or give --type png, mag, ppm, pam, pnm or bits
	convert a.mag ''|cannot tell the output type of ; name it .png, .mag, .ppm, .pam, .pnm or .bits, or give --type png, mag, ppm, pam, pnm or bits
	convert --bogus a.mag b.png|unknown option --bogus
	list extra|unexpected argument extra
	--bogus convert a.mag b.png|unknown option --bogus
	convert --max-pixels 0 a.mag b.png|--max-pixels: 0 is not a whole number of 1 or more
	identify --max-pixels 99999999999999999999 a.mag|--max-pixels: 99999999999999999999 is not a whole number of 1 or more
	convert --max-input -1 a.mag b.png|--max-input: -1 is not a size such as 64M or 1G
	thumbnail --max-input 2X a.mag b.png|--max-input: 2X is not a size such as 64M or 1G
	convert --null a.mag b.png|--null goes with --files-from LIST
	convert a.mag -|standard output needs --type png, mag, ppm, pam, pnm or bits
	convert --files-from list.txt a.mag b.png|--files-from needs -o FOLDER for the outputs
	convert --beside -o out a.mag|--beside and -o cannot be combined: outputs go beside their inputs or into a folder
	convert --beside --keep-folders a.mag|--keep-folders needs -o FOLDER; with --beside each output is in its input's folder
	convert --beside|convert --beside needs the inputs, or --files-from LIST
	convert --shift-jis-names a.mag b.png|--shift-jis-names needs -o FOLDER or --beside, where outputs are named after their inputs
	CASES
	# The settings are shown under convert's help; the footer on output
	# types and temporary files only there.
	halvorengraphe convert --help > convert.txt
	! grep -q ":POSITIVE\|:SIZE" convert.txt || fail "convert --help shows the checks' own names"
	for word in --aspect --colors --scale --files-from --null --skip-existing --report --quiet \
		--verbose "temporary file"; do
		grep -q -- "$word" convert.txt || fail "convert --help says nothing of $word"
	done
	for command in identify list; do
		halvorengraphe $command --help > help.txt
		! grep -q "temporary file\|Output types" help.txt || fail "$command --help speaks of outputs"
		grep -q "Exit status" help.txt || fail "$command --help lacks the exit status"
	done
}

# What bash offers after the words given, the last one being completed.
completions() {
	(
		set +eu
		# shellcheck disable=SC1091
		source "$SOURCE_DIR/host/completion/halvorengraphe.bash"
		COMP_WORDS=("$TRANSLATE" "$@")
		COMP_CWORD=$#
		_halvorengraphe
		printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
	)
}

case_completion() {
	touch picture.mag picture.png notes.txt
	mkdir pictures
	local words expected
	while IFS='|' read -r words expected; do
		eval "set -- $words"
		[ "$(completions "$@")" = "$expected" ] \
			|| fail "completing '$words' gave '$(completions "$@")', not '$expected'"
	done <<-CASES
	''|convert identify list thumbnail
	con|convert
	--aspect ''|correct normal
	convert --colors ''|16 256
	convert --sk|--skip-existing
	convert --files|--files-from
	convert -o pic|pictures
	convert picture.m|picture.mag
	identify --j|--json
	convert --sy|--sync
	convert --bes|--beside
	convert --report-|--report-append
	thumbnail --max-p|--max-pixels
	list ''|
	CASES
	# Every option that a command's --help lists is offered after it.
	local command option offered
	for command in "" convert identify thumbnail list; do
		offered=" $(completions $command -) "
		for option in $(halvorengraphe $command --help \
			| grep -oE '^  (-[a-z],)?--[a-z-]+' | tr ',' ' '); do
			[[ $offered == *" $option "* ]] \
				|| fail "'${command:-halvorengraphe}' --help lists $option, which is not completed"
		done
	done
	# The output types offered are the ones --type takes.
	local types type
	types=$(completions convert --type '')
	for type in png mag bits; do
		[[ " $types " == *" $type "* ]] || fail "--type offers '$types'"
	done
	for type in $types; do
		expect_status 1 halvorengraphe convert --type "$type" missing.mag - 2> /dev/null
	done
}

# A batch under the limits a system sets on a user ends with its summary,
# never with a signal or an abort, and leaves no temporary file: a worker
# that cannot be started leaves its share to the others, a conversion
# that lacks memory, threads or room fails alone, and every output that
# appears is whole. The limit on threads binds only another user than
# root, here a number without a name, run with setpriv.
case_resource_limits() {
	mkdir in reference
	local i
	for i in $(seq 16); do cp "$SOURCE_DIR/samples/landscape.mki" "in/l$i.mki"; done
	halvorengraphe convert -q -o reference in/*.mki
	chmod -R a+rwX "$work"
	# A user of its own, as the limit counts every thread of the user.
	local user=$((40000 + $$ % 20000))
	local label limit runner statuses
	while IFS='|' read -r label limit runner statuses; do
		if [ "$runner" != self ] && { [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; }; then
			echo "row skipped: $label (needs root and setpriv)"
			continue
		fi
		if [[ $limit == *-v* ]] && [ "${SANITIZED:-OFF}" = ON ]; then
			echo "row skipped: $label (the sanitizers need the address space)"
			continue
		fi
		rm -rf out && mkdir out && chmod 777 out
		local line="ulimit $limit; exec \"\$0\" convert -o out -j 8 in/*.mki"
		local status=0
		if [ "$runner" = self ]; then
			bash -c "$line" "$TRANSLATE" > summary.txt 2> errors.txt || status=$?
		else
			setpriv --reuid "$runner" --regid "$runner" --clear-groups bash -c "$line" "$TRANSLATE" \
				> summary.txt 2> errors.txt || status=$?
		fi
		[[ " $statuses " == *" $status "* ]] || fail "$label: exit status $status: $(cat errors.txt)"
		grep -q "^converted [0-9]* of 16 files to PNG in out" summary.txt \
			|| fail "$label: no summary: $(cat summary.txt errors.txt)"
		expect_no_temporaries out
		local made
		for made in out/*.png; do
			[ -e "$made" ] || continue
			cmp -s "$made" "reference/${made#out/}" || fail "$label: $made is not whole"
		done
	done <<-ROWS
	few threads|-u 4|$user|0
	no thread to spare|-u 1|$user|1
	little memory|-v 100000|self|0 1
	small files|-f 4|self|1
	ROWS
}

# The inputs of a list are files nobody looked at one by one: anything
# but a regular file among them is refused, and nothing waits on a FIFO.
# Named alone, a FIFO is read once its writer comes. A regular file as
# standard input is read as a file, not held as a pipe's data is.
case_not_regular_files() {
	mkdir in
	cp "$SOURCE_DIR/samples/wheel.mag" in/
	mkfifo in/x.mag
	local label command
	while IFS='|' read -r label command; do
		rm -rf out
		local status=0
		timeout 60 bash -c "$command" "$TRANSLATE" > summary.txt 2> errors.txt || status=$?
		[ "$status" -eq 1 ] || fail "$label: exit status $status: $(cat errors.txt)"
		grep -qxF "halvorengraphe: in/x.mag: not a regular file" errors.txt || fail "$label: $(cat errors.txt)"
		expect_same_pixels out/wheel.png in/wheel.mag
	done <<-ROWS
	operands|"\$0" convert -o out in/wheel.mag in/x.mag
	a list|find in -type f -o -type p | "\$0" convert -o out --files-from -
	a NUL list|find in ! -type d -print0 | "\$0" convert -o out --null --files-from -
	ROWS

	# Nor does a FIFO at an output's name hold the batch.
	mkdir fifo_out
	mkfifo fifo_out/wheel.png
	expect_status 1 timeout 60 "$TRANSLATE" convert -q -o fifo_out in/wheel.mag 2> errors.txt
	grep -qxF "halvorengraphe: in/wheel.mag: its output fifo_out/wheel.png is not a regular file" \
		errors.txt || fail "a FIFO as an output: $(cat errors.txt)"

	local status=0
	timeout 60 "$TRANSLATE" identify in/wheel.mag in/x.mag > said.txt 2> errors.txt || status=$?
	[ "$status" -eq 1 ] && grep -qxF "halvorengraphe: in/x.mag: not a regular file" errors.txt \
		&& grep -q "^in/wheel.mag: MAG" said.txt || fail "identify: exit status $status: $(cat errors.txt)"

	cat in/wheel.mag > in/x.mag &
	timeout 60 "$TRANSLATE" convert -o out in/x.mag > /dev/null
	wait $!
	expect_same_pixels out/x.png in/wheel.mag

	halvorengraphe --max-input 1000 convert - from_stdin.png < in/wheel.mag
	expect_same_pixels from_stdin.png in/wheel.mag
	expect_status 1 halvorengraphe convert - in/wheel.mag < in/wheel.mag 2> same.txt
	grep -qxF "halvorengraphe: -: the output in/wheel.mag is the input itself" same.txt \
		|| fail "standard input as the output: $(cat same.txt)"
}

# The report is an output like the others: it replaces no input and no
# output, by whatever name they are given; and "--" ends the options
# wherever it stands, so that a file named like an option is a file.
case_report_and_options_mark() {
	cp "$SOURCE_DIR/samples/wheel.mag" in.mag
	cp in.mag victim.mag
	cp in.mag ./--report=victim.mag
	local command said
	while IFS='|' read -r command said; do
		rm -rf o
		local status=0
		# shellcheck disable=SC2086
		halvorengraphe $command > /dev/null 2> errors.txt || status=$?
		[ "$status" -eq 1 ] || fail "$command: exit status $status"
		grep -qxF "halvorengraphe: $said" errors.txt || fail "$command: $(cat errors.txt)"
		cmp -s in.mag victim.mag || fail "$command: the picture was replaced"
	done <<-ROWS
	convert -o o --report victim.mag in.mag victim.mag|the report victim.mag is the input victim.mag
	convert -o o --report ./victim.mag in.mag victim.mag|the report ./victim.mag is the input victim.mag
	convert --report victim.mag in.mag victim.mag|the report victim.mag is also the output
	convert -o . --report in.png in.mag|in.mag: its output ./in.png is the report
	ROWS

	local words
	for words in "-o o -- in.mag --report=victim.mag" "-o o in.mag -- --report=victim.mag"; do
		rm -rf o
		# shellcheck disable=SC2086
		halvorengraphe convert $words > /dev/null
		cmp -s in.mag victim.mag || fail "convert $words: the picture was replaced"
		expect_same_pixels o/--report=victim.png in.mag
	done
	halvorengraphe thumbnail in.mag -- --thumbnail.png
	[ -s ./--thumbnail.png ] || fail "thumbnail after --"
}

"case_$1"
