#!/usr/bin/env bash
# What MAKI and MAG files record about themselves, as halvorengraphe shows it
# and carries it into PNG files, checked with readers that are not ours
# (Python's JSON and PIL, pngcheck). Usage: file_record.sh CASE. Exits 77
# when a case cannot run here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/command_test.sh"

# expect_fields JSON-LINE 'python expression over o'...: each expression
# must hold for the parsed object o.
expect_fields() {
	local line=$1; shift
	python - "$line" "$@" <<-'PY' || fail "fields of $line"
	import json, sys
	o = json.loads(sys.argv[1])
	for check in sys.argv[2:]:
	    if not eval(check):
	        sys.exit("does not hold: " + check)
	PY
}

# A copy of a sample MAG whose user name field (19 bytes from byte 12)
# holds the given bytes, padded with blanks.
with_user_name() {
	cp "$SOURCE_DIR/samples/floor.mag" "$2"
	printf '%-19b' "$1" | head -c 19 | dd of="$2" bs=1 seek=12 conv=notrunc status=none
}

# A copy of a MAG file whose header's first column lies beyond its last.
reversed_bounds() {
	python - "$1" "$2" <<-'PY'
	import sys
	data = bytearray(open(sys.argv[1], "rb").read())
	header = data.index(0x1A, 31) + 1
	data[header + 4:header + 6] = (0xFFFF).to_bytes(2, "little")
	open(sys.argv[2], "wb").write(data)
	PY
}

case_identify_json() {
	need_corpus
	local mag=$CORPUS_DIR/mag made=$CORPUS_DIR/made
	# The collection's save programs, writers and machines, one file each;
	# ">謎<" is stored in Shift-JIS.
	local table=(
		"$mag/pctv_sasa4.mag|o['format'] == 'MAG' and o['variant'] == 'MAG' and o['colors'] == 16|o['stored'] == {'left': 80, 'top': 0, 'right': 463, 'bottom': 399, 'width': 384, 'height': 400}|o['position'] == {'x': 80, 'y': 0} and o['decoded'] == {'width': 384, 'height': 400}|o['machine_code'] == 0x62 and o['machine_name'] == '98sa' and o['user_name'] == 'yjin'|o['comment'] == 'MAG.EXE Version1.13f' and o['lines_200'] is False|o['file_size'] == 11797 and o['reason'] is None"
		"$mag/lsp_MOYO.mag|o['user_name'] == '>\u8b0e<' and o['machine_name'] == 'MPS'|o['machine_code'] == 255 and o['comment'] == 'mps.exe \$Revision: 0.19 \$'"
		"$mag/lsp_title.mag|o['user_name'] == 'onitama' and o['stored']['width'] == 384 and o['stored']['height'] == 100"
		"$made/wizard_256.mag|o['colors'] == 256 and o['comment'] == '' and o['user_name'] == 'pymag'"
		"$made/logo_B.mki|o['format'] == 'MAKI' and o['variant'] == 'MAKI01B' and o['colors'] == 16|o['machine_code'] is None and o['comment'] is None|o['machine_name'] == 'PC80' and o['user_name'] == 'holdout test'"
		"$made/rose_A.mki|o['variant'] == 'MAKI01A' and o['decoded'] == {'width': 640, 'height': 400}"
	)
	local row
	for row in "${table[@]}"; do
		IFS='|' read -r -a checks <<< "$row"
		expect_fields "$(halvorengraphe identify --json "${checks[0]}")" "${checks[@]:1}"
	done
	# One object a line, in the order of the files.
	[ "$(halvorengraphe identify --json "$mag"/*.mag | wc -l)" -eq "$(ls "$mag"/*.mag | wc -l)" ] \
		|| fail "one line per file"

	# The stored size against the decoded one, under either read setting.
	local circles=$SOURCE_DIR/samples/circles200.mag
	expect_fields "$(halvorengraphe identify --json "$circles")" "o['lines_200'] is True" \
		"o['stored']['height'] == 200 and o['decoded']['height'] == 400"
	expect_fields "$(halvorengraphe --aspect normal identify --json "$circles")" \
		"o['decoded']['height'] == 200"

	# Bytes that are not Shift-JIS are replaced, never dropped: a lead
	# byte without its second byte, an undefined byte, and a lead byte cut
	# off by the padding.
	with_user_name '\x83\x65\x83\x58\x83\x67' good.mag
	expect_fields "$(halvorengraphe identify --json good.mag)" "o['user_name'] == '\u30c6\u30b9\u30c8'"
	with_user_name 'a\x83 b\xffc\x83' bad.mag
	expect_fields "$(halvorengraphe identify --json bad.mag)" \
		"o['user_name'] == 'a\ufffd b\ufffdc\ufffd'"

	# A damaged file still tells its record, with the command's reason and
	# the codecs' own; a foreign one only its size and the reason.
	local floor=$SOURCE_DIR/samples/floor.mag
	head -c 400 "$floor" > cut.mag
	reversed_bounds "$floor" reversed.mag
	echo "not a picture" > note.txt
	expect_status 1 halvorengraphe identify --json cut.mag reversed.mag note.txt > out.jsonl 2> errors.txt
	[ "$(wc -l < out.jsonl)" -eq 3 ] || fail "a line for each file, damaged or not"
	expect_fields "$(sed -n 1p out.jsonl)" "o['reason'] == 'the file ends early'" \
		"o['codec_reason'] == 'the input ends in the image data'" \
		"o['variant'] == 'MAG' and o['decoded'] is None and o['file_size'] == 400"
	expect_fields "$(sed -n 2p out.jsonl)" "o['reason'] == 'the header is malformed'" \
		"o['codec_reason'] == \"the header's bounds are reversed\"" "o['user_name'] is None"
	expect_fields "$(sed -n 3p out.jsonl)" "o['reason'] == 'not a MAKI, MAG, PNG or netpbm image'" \
		"o['codec_reason'] is None and o['format'] is None and o['user_name'] is None" \
		"o['file_size'] == 14"
	grep -qxF "halvorengraphe: cut.mag: the file ends early" errors.txt || fail "the failure on stderr"
	expect_status 1 halvorengraphe identify -v cut.mag > long.txt 2> /dev/null
	grep -qxF "  problem:      the file ends early (the input ends in the image data)" long.txt \
		|| fail "identify -v of a damaged file: $(cat long.txt)"

	# From standard input, and a PNG, which records no more than its size.
	expect_fields "$(halvorengraphe identify --json - < "$made/granite_16.mag")" \
		"o['file'] == '-' and o['colors'] == 16 and o['file_size'] == $(stat -c %s "$made/granite_16.mag")"
	halvorengraphe convert "$made/granite_16.mag" granite.png
	expect_fields "$(halvorengraphe identify --json granite.png)" "o['format'] == 'PNG'" \
		"o['variant'] is None and o['decoded'] == {'width': 384, 'height': 384}"
}

case_identify_verbose() {
	halvorengraphe identify -v "$SOURCE_DIR/samples/circles200.mag" > long.txt
	cat > expected.txt <<-LINES
	$SOURCE_DIR/samples/circles200.mag
	  format:       MAG bitmap format, (16 colors), image/mag
	  variant:      MAG, 16 colours
	  stored:       640x200, columns 0 to 639, rows 0 to 199
	  200 lines:    yes (pixels twice as tall as wide)
	  machine:      HLVG, code 0x00
	  user name:    Halvorengraphe
	  comment:      Circles for a 200-line screen
	  decoded:      640x400
	  file size:    $(stat -c %s "$SOURCE_DIR/samples/circles200.mag") bytes
	LINES
	diff -u expected.txt long.txt || fail "identify -v"
	# A PNG shows the record it keeps as a MAG file does.
	halvorengraphe --aspect normal convert "$SOURCE_DIR/samples/circles200.mag" circles.png
	halvorengraphe identify -v circles.png > long.txt
	cat > expected.txt <<-LINES
	circles.png
	  format:       PNG image, 4-bit indexed, image/png
	  200 lines:    yes (pixels twice as tall as wide)
	  machine:      HLVG
	  user name:    Halvorengraphe
	  comment:      Circles for a 200-line screen
	  decoded:      640x200
	  file size:    $(stat -c %s circles.png) bytes
	LINES
	diff -u expected.txt long.txt || fail "identify -v of a PNG"
	# The one-line form is unchanged, and the forms exclude each other.
	[ "$(halvorengraphe identify "$SOURCE_DIR/samples/wheel.mag")" \
		= "$SOURCE_DIR/samples/wheel.mag: MAG bitmap format, (256 colors), image/mag, 384x256" ] \
		|| fail "the one-line form"
	expect_status 2 halvorengraphe identify -v --json "$SOURCE_DIR/samples/wheel.mag" 2> /dev/null
}

# png_info FILE: the PNG's text chunks and pixel aspect as PIL reads them,
# one "key=value" a line.
png_info() {
	python - "$1" <<-'PY'
	import sys
	from PIL import Image
	with Image.open(sys.argv[1]) as image:
	    image.load()
	    for key in ("Author", "Comment", "aspect"):
	        if key in image.info:
	            print("%s=%s" % (key, image.info[key]))
	PY
}

# The oFFs chunk as pngcheck reads it ("80x0 pixels offset"), or nothing;
# pngcheck must find the file sound.
png_offset() {
	pngcheck -v "$1" > check.txt || fail "pngcheck finds $1 unsound: $(cat check.txt)"
	sed -n 's/.*chunk oFFs at offset [^:]*: //p' check.txt
}

need_png_readers() {
	command -v pngcheck > /dev/null || skip "no pngcheck"
	python -c "import PIL" 2> /dev/null || skip "no PIL for /usr/bin/python3"
}

case_png_chunks() {
	need_png_readers
	local samples=$SOURCE_DIR/samples
	# INPUT|HOW|what PIL reads|what pngcheck reads as oFFs. Pixels stay
	# twice as tall as wide whatever the size, as long as rows are not
	# doubled.
	local tall="Author=Halvorengraphe,Comment=Circles for a 200-line screen"
	local table=(
		"$samples/circles200.mag|--aspect normal convert|$tall,aspect=(2, 1)|"
		"$samples/circles200.mag|--aspect correct convert|$tall|"
		"$samples/circles200.mag|--aspect normal convert --scale 2|$tall,aspect=(2, 1)|"
		"$samples/circles200.mag|--aspect normal convert --fit 100|$tall,aspect=(2, 1)|"
		"$samples/circles200.mag|--aspect correct convert --scale 2|$tall|"
		"$samples/landscape.mki|convert|Author=file by the suite|"
	)
	if [ -d "$CORPUS_DIR/mag" ]; then
		table+=(
			"$CORPUS_DIR/mag/pctv_sasa4.mag|convert|Author=yjin,Comment=MAG.EXE Version1.13f|80x0 pixels offset"
			"$CORPUS_DIR/mag/lsp_MOYO.mag|convert|Author=>\xe8\xac\x8e<,Comment=mps.exe \$Revision: 0.19 \$|"
		)
	fi
	local row input how info offset
	for row in "${table[@]}"; do
		IFS='|' read -r input how info offset <<< "$row"
		# shellcheck disable=SC2086
		halvorengraphe $how "$input" out.png
		[ "$(png_info out.png | paste -sd,)" = "$(printf '%b' "$info")" ] \
			|| fail "chunks of $input ($how): $(png_info out.png | paste -sd,)"
		[ "$(png_offset out.png)" = "$offset" ] || fail "oFFs of $input: $(png_offset out.png)"
	done
	# A bitmap stream brings no record, so the PNG has none.
	halvorengraphe convert "$samples/wheel.mag" wheel.bits
	halvorengraphe convert wheel.bits wheel.png
	[ -z "$(png_info wheel.png)$(png_offset wheel.png)" ] || fail "a record from nowhere"
}

# pil_png FILE STATEMENT...: an 8 x 4 PNG written by PIL, each STATEMENT
# Python that adds to its PngInfo info or to the options of save, such as
# 'info.add_text("Comment", "caf\u00e9")' or 'save["dpi"] = (72, 36)'.
pil_png() {
	python - "$@" <<-'PY'
	import sys
	from PIL import Image, PngImagePlugin
	info, save = PngImagePlugin.PngInfo(), {}
	for statement in sys.argv[2:]:
	    exec(statement)
	Image.new("L", (8, 4), 128).save(sys.argv[1], pnginfo=info, **save)
	PY
}

# im_png FILE ARGUMENT...: a PNG written by ImageMagick, which keeps its
# texts after the image data, as UTF-8 even in tEXt.
im_png() { convert "${@:2}" "$1"; }

case_png_record() {
	need_png_readers
	# A MAG file and the PNG made of it tell the same record.
	with_user_name '\x83\x65\x83\x58\x83\x67' sjis.mag
	local sources=(sjis.mag "$SOURCE_DIR/samples/circles200.mag") source
	[ -d "$CORPUS_DIR/mag" ] && sources+=("$CORPUS_DIR/mag/lsp_MOYO.mag" "$CORPUS_DIR/mag/pctv_sasa4.mag")
	for source in "${sources[@]}"; do
		halvorengraphe --aspect normal convert "$source" made.png
		python - "$(halvorengraphe --aspect normal identify --json "$source")" \
			"$(halvorengraphe identify --json made.png)" <<-'PY' || fail "the record of $source in PNG"
		import json, sys
		mag, png = (json.loads(line) for line in sys.argv[1:])
		# Square pixels get no pHYs chunk, so the PNG does not record them.
		mag["lines_200"] = mag["lines_200"] or None
		fields = ("machine_name", "user_name", "comment", "lines_200", "position", "decoded")
		differing = [(f, mag[f], png[f]) for f in fields if mag[f] != png[f]]
		sys.exit("differ: %r" % differing if differing else None)
		PY
	done

	# PNGs of other writers: iTXt in UTF-8, tEXt in Latin-1, zTXt, the
	# keywords in either case, pHYs in any unit, texts after the image data.
	# WRITER|checks over the object o
	local table=(
		"pil_png|info.add_itxt('Author', '\u8b0e \u00e9', zip=True)|info.add_text('Comment', 'caf\u00e9')|o['user_name'] == '\u8b0e \u00e9' and o['comment'] == 'caf\u00e9'"
		"pil_png|info.add_text('Comment', 'x' * 5000, zip=True)|info.add_text('Author', 'a')|info.add_text('Author', 'b')|save['dpi'] = (127, 63.5)|o['comment'] == 'x' * 5000 and o['user_name'] == 'a' and o['lines_200'] is True"
		"pil_png|info.add_text('Software', 'a program')|save['dpi'] = (72, 72)|o['user_name'] is None and o['comment'] is None and o['lines_200'] is None"
	)
	if command -v convert > /dev/null; then
		table+=("im_png|-size|4x4|xc:red|-set|comment|$(printf 'M\xc3\xa4dchen')|-set|Author|$(printf 'J\xc3\xb6e')|o['comment'] == 'M\u00e4dchen' and o['user_name'] == 'J\u00f6e'")
	fi
	local row
	for row in "${table[@]}"; do
		IFS='|' read -r -a parts <<< "$row"
		"${parts[0]}" other.png "${parts[@]:1:${#parts[@]}-2}"
		expect_fields "$(halvorengraphe identify --json other.png)" "${parts[-1]}"
	done
	# A text of 1 MiB is kept, a longer one passed over (the record is
	# read from a file: it is too long for an argument).
	local length kept
	for length in $((1 << 20)) $(((1 << 20) + 1)); do
		pil_png long.png "info.add_text('Comment', 'x' * $length)" "info.add_text('Author', 'a')"
		halvorengraphe identify --json long.png > long.json
		kept=$(python -c 'import json, sys; o = json.load(open(sys.argv[1])); print(len(o["comment"] or ""), o["user_name"])' long.json)
		[ "$kept" = "$(( length <= (1 << 20) ? length : 0 )) a" ] || fail "a text of $length bytes: $kept"
	done
	# A damaged PNG still tells the texts read before the damage.
	pil_png whole.png "info.add_text('Author', 'a')"
	head -c $(($(stat -c %s whole.png) - 15)) whole.png > cut.png
	expect_status 1 halvorengraphe identify --json cut.png > cut.json 2> /dev/null
	expect_fields "$(cat cut.json)" "o['user_name'] == 'a' and o['reason'] == 'the file ends early'"
}

# record_of FILE [FIELD...]: the user name, comment and 200-line flag a
# file tells, or the fields named.
record_of() {
	local fields=("${@:2}")
	[ ${#fields[@]} -gt 0 ] || fields=(user_name comment lines_200)
	halvorengraphe --aspect normal identify --json "$1" | python -c \
		"import json, sys; o = json.load(sys.stdin); print(repr(tuple(o[f] for f in sys.argv[1:])))" \
		"${fields[@]}"
}

case_mag_round_trip() {
	need_corpus
	need_png_readers
	# Every MAG file through PNG and back keeps its record, field by field,
	# and its pixels.
	local source
	for source in "$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag "$SOURCE_DIR"/samples/*.mag; do
		halvorengraphe --aspect normal convert "$source" through.png
		halvorengraphe convert through.png back.mag 2> notice.txt
		[ ! -s notice.txt ] || fail "$source: $(cat notice.txt)"
		[ "$(record_of back.mag)" = "$(record_of "$source")" ] \
			|| fail "$source: $(record_of "$source") came back as $(record_of back.mag)"
		[ "$(record_of back.mag machine_name)" = "$(record_of "$source" machine_name)" ] \
			|| fail "$source: machine $(record_of "$source" machine_name) came back as $(record_of back.mag machine_name)"
		expect_same_pixels "$source" back.mag
	done

	# PNGs of other writers into MAG: the texts in Shift-JIS, what it
	# lacks as ?, said on standard error with exit status 0.
	# STATEMENTS for pil_png|the record of the MAG file|what is said (- nothing)
	local table=(
		"info.add_text('Author', 'x\u00d7y \u00a7')|info.add_text('Comment', '\u00b0')|('x\u00d7y \u00a7', '\u00b0', False)|-"
		"info.add_itxt('Author', '\u753b\u50cf')|info.add_itxt('Comment', '\u30c6\u30b9\u30c8 \u2460')|('\u753b\u50cf', '\u30c6\u30b9\u30c8 \u2460', False)|-"
		"info.add_itxt('Author', '\U0001F600 caf\u00e9')|info.add_itxt('Comment', 'a\x1ab')|('? caf?', 'a?b', False)|characters Shift-JIS lacks recorded as ?"
		"info.add_text('Author', 'abcdefghijklmnopqrstuvwxyz')|('abcdefghijklmnopqrs', '', False)|the user name cut to 19 bytes"
		"info.add_itxt('Author', 'a\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b')|('a\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b', '', False)|-"
		"info.add_itxt('Author', 'ab\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b')|('ab\u753b\u753b\u753b\u753b\u753b\u753b\u753b\u753b', '', False)|the user name cut to 19 bytes"
		"save['dpi'] = (127, 63.5)|('Halvorengraphe v002', '', True)|-"
	)
	local row want said
	for row in "${table[@]}"; do
		IFS='|' read -r -a parts <<< "$row"
		pil_png other.png "${parts[@]:0:${#parts[@]}-2}"
		want=$(python -c "print(repr(${parts[-2]}))")
		said=${parts[-1]}
		halvorengraphe convert other.png other.mag 2> notice.txt
		[ "$(record_of other.mag)" = "$want" ] || fail "${parts[*]}: $(record_of other.mag)"
		[ "$(cat notice.txt)" = "$([ "$said" = - ] || echo "halvorengraphe: other.png: $said")" ] \
			|| fail "${parts[*]}: said $(cat notice.txt)"
	done
	# A PNG's Source names the machine when it names one as MAG files do,
	# in 4 characters or fewer; a camera's model is no such machine.
	local source machine
	for row in "98sa|98sa" "X68k|X68k" "Canon EOS 5D|BeOS" "PC\u00e9|BeOS"; do
		IFS='|' read -r source machine <<< "$row"
		pil_png other.png "info.add_itxt('Source', '$source')"
		halvorengraphe convert other.png other.mag
		[ "$(record_of other.mag machine_name)" = "('$machine',)" ] \
			|| fail "Source $source: $(record_of other.mag machine_name)"
	done
	# A picture with no record is written as before: as from a bitmap
	# stream, which has none.
	pil_png plain.png
	halvorengraphe convert plain.png plain.mag
	halvorengraphe convert plain.png plain.bits
	halvorengraphe convert plain.bits from-bits.mag
	cmp -s plain.mag from-bits.mag || fail "a PNG without a record gives other bytes"

	# By hand, in place of the input's own; a MAG file is then written anew.
	local mag=$CORPUS_DIR/mag/pctv_nako.mag
	halvorengraphe convert --user-name "$(printf '\xe8\xac\x8e')" "$mag" renamed.mag
	[ "$(record_of renamed.mag)" = "$(python -c "print(repr(('\u8b0e', 'mps.exe \$Revision: 0.19 \$', False)))")" ] \
		|| fail "the user name by hand: $(record_of renamed.mag)"
	halvorengraphe convert -o by-hand --comment 'c' "$mag" "$SOURCE_DIR/samples/floor.mag"
	[ "$(record_of by-hand/pctv_nako.png)" = "('yjin', 'c', None)" ] || fail "by hand into PNG: $(record_of by-hand/pctv_nako.png)"
	# A PNG written anew keeps the user name it had beside the new comment.
	halvorengraphe convert --comment 'd' by-hand/pctv_nako.png again.png
	[ "$(record_of again.png)" = "('yjin', 'd', None)" ] || fail "by hand, PNG to PNG: $(record_of again.png)"
}

# write_png FILE X Y UNIT: an 8 x 4 greyscale PNG with the given oFFs,
# written by Python alone.
write_png() {
	python - "$@" <<-'PY'
	import struct, sys, zlib
	path, x, y, unit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
	def chunk(kind, data):
	    body = kind + data
	    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
	rows = b"".join(b"\0" + bytes((r * 64 + c * 8) & 255 for c in range(8)) for r in range(4))
	with open(path, "wb") as f:
	    f.write(b"\x89PNG\r\n\x1a\n")
	    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 4, 8, 0, 0, 0, 0)))
	    f.write(chunk(b"oFFs", struct.pack(">iiB", x, y, unit)))
	    f.write(chunk(b"IDAT", zlib.compress(rows)))
	    f.write(chunk(b"IEND", b""))
	PY
}

case_png_position() {
	need_png_readers
	# X|Y|UNIT (0 pixels, 1 micrometres)|the position a MAG file then stores
	local table=(
		"40|8|0|40,8"
		"0|0|0|0,0"
		"40|8|1|0,0"
		"-16|8|0|0,0"
	)
	local row x y unit want position
	for row in "${table[@]}"; do
		IFS='|' read -r x y unit want <<< "$row"
		write_png placed.png "$x" "$y" "$unit"
		halvorengraphe convert placed.png placed.mag
		position=$(halvorengraphe identify --json placed.mag | python -c \
			"import json, sys; o = json.load(sys.stdin); print('%d,%d' % (o['stored']['left'], o['stored']['top']))")
		[ "$position" = "$want" ] || fail "oFFs $x,$y in unit $unit gives $position, not $want"
		halvorengraphe convert placed.mag again.png
		[ "$(png_offset again.png)" = "$([ "$want" = 0,0 ] || echo "${want/,/x} pixels offset")" ] \
			|| fail "the position back in PNG: $(png_offset again.png)"
	done

	# The collection's picture that starts at column 80 keeps it through
	# PNG, with every pixel.
	[ -d "$CORPUS_DIR/mag" ] || return 0
	local sasa=$CORPUS_DIR/mag/pctv_sasa4.mag
	halvorengraphe convert "$sasa" sasa.png
	halvorengraphe convert sasa.png sasa.mag
	halvorengraphe convert "$sasa" a.bits
	halvorengraphe convert sasa.mag b.bits
	cmp -s a.bits b.bits || fail "PNG to MAG lost the position or the pixels"
}

"case_$1"
