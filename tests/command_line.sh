#!/usr/bin/env bash
# End-to-end tests of the halvorengraphe command, run through the built program
# on the project's samples and, when it is there, on the collection of
# real files. Usage: command_line.sh CASE. Exits 77 when a case
# cannot run here (no collection, no ImageMagick).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/command_test.sh"

# "FILE EXPECTED" for every file of the collection.
corpus_pairs() {
	local file
	for file in "$CORPUS_DIR"/mag/*.mag; do
		echo "$file $CORPUS_DIR/expected/$(basename "${file%.*}").bits"
	done
	for file in "$CORPUS_DIR"/made/*.mag "$CORPUS_DIR"/made/*.mki; do
		echo "$file ${file%.*}.bits"
	done
}

corpus_mag_files() {
	ls "$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag
}

# The samples as the generator makes them, with their expected streams.
generate_samples() {
	mkdir -p generated
	"$BUILD_DIR/make_samples" generated --expected
}

# A copy of a 16-colour MAG file on standard output whose header claims
# width x height pixels (width a multiple of 8), with flag A as long as so
# many pixels need and nothing after it, although the file ends long
# before. The header follows the comment's terminator; in it, the last
# column and row are 16-bit little-endian numbers at 8 and 10, the offset
# of flag A, of flag B, flag B's size, the offset and size of the pixel
# data 32-bit ones from 12 on.
claim_size() {
	local header
	header=$(( $(LC_ALL=C grep -obUaP '\x1a' "$1" | head -n 1 | cut -d: -f1) + 1 ))
	local flagA
	flagA=$(od -An -tu4 -j $((header + 12)) -N 4 "$1" | tr -d ' ')
	local flagAEnd=$((flagA + ($2 * $3 / 64 + 1) / 2 * 2))
	le() {
		local value=$1 bytes=$2
		for _ in $(seq "$bytes"); do
			printf '\\x%02x' $((value & 255))
			value=$((value >> 8))
		done
	}
	local copy=$work/claim.$$
	cp "$1" "$copy"
	printf "$(le $(($2 - 1)) 2)$(le $(($3 - 1)) 2)$(le "$flagA" 4)$(le "$flagAEnd" 4)$(le 0 4)$(le "$flagAEnd" 4)$(le 0 4)" \
		| dd of="$copy" bs=1 seek=$((header + 8)) conv=notrunc status=none
	cat "$copy"
	rm -f "$copy"
}

case_samples() {
	generate_samples
	local sample count=0
	for sample in "$SOURCE_DIR"/samples/*.mki "$SOURCE_DIR"/samples/*.mag; do
		local name=${sample##*/}
		cmp -s "$sample" "generated/$name" || fail "samples/$name is not what make_samples makes"
		halvorengraphe convert "$sample" out.bits
		cmp -s out.bits "generated/${name%.*}.bits" || fail "$name does not translate to its picture"
		count=$((count + 1))
	done
	[ "$count" -eq 5 ] || fail "$count samples"
	halvorengraphe identify "$SOURCE_DIR"/samples/*.m* | sed "s|$SOURCE_DIR/||" > identify.txt
	cat > expected.txt <<-LINES
	samples/circles200.mag: MAG bitmap format, (16 colors), image/mag, 640x400
	samples/floor.mag: MAG bitmap format, (16 colors), image/mag, 640x400
	samples/landscape.mki: MAKI bitmap format, type a (16 colors), image/maki, 640x400
	samples/mosaic.mki: MAKI bitmap format, type b (16 colors), image/maki, 640x400
	samples/wheel.mag: MAG bitmap format, (256 colors), image/mag, 384x256
	LINES
	diff -u expected.txt identify.txt || fail "identify of the samples"
}

# --aspect reaches the add-on through its settings view.
case_read_setting() {
	generate_samples
	local sample=$SOURCE_DIR/samples/circles200.mag
	halvorengraphe --aspect normal convert "$sample" normal.bits
	cmp -s normal.bits generated/circles200.normal.bits || fail "--aspect normal"
	halvorengraphe convert --aspect correct "$sample" correct.bits
	cmp -s correct.bits generated/circles200.bits || fail "--aspect correct"
	[ "$(halvorengraphe --aspect normal identify "$sample" | sed 's/.*, //')" = 640x200 ] \
		|| fail "identify with --aspect normal"
	# Other files are never doubled.
	halvorengraphe --aspect normal convert "$SOURCE_DIR/samples/floor.mag" floor.bits
	cmp -s floor.bits generated/floor.bits || fail "--aspect normal changed a 400-line file"
	# Without a settings view to deliver to, the options cannot be honoured.
	mkdir only-png
	cp "$(dirname "$TRANSLATE")"/translators/PNGTranslator.so only-png/
	HALVORENGRAPHE_TRANSLATORS=$work/only-png expect_status 2 halvorengraphe --aspect normal \
		identify "$sample" 2> none.txt
	grep -qx "halvorengraphe: --aspect: none of the translators offers settings" none.txt \
		|| fail "settings without a view: $(cat none.txt)"
}

# MAG to PNG to MAG to PNG keeps every pixel, for the samples and the
# collection; MAKI through MAG as well.
case_round_trip() {
	local files=("$SOURCE_DIR"/samples/*.mag "$SOURCE_DIR"/samples/*.mki)
	if [ -d "$CORPUS_DIR/mag" ]; then
		files+=("$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag "$CORPUS_DIR"/made/*.mki)
	fi
	local file
	for file in "${files[@]}"; do
		halvorengraphe convert "$file" first.png
		halvorengraphe convert first.png again.mag
		halvorengraphe convert again.mag second.png
		expect_same_pixels first.png second.png
		expect_same_pixels "$file" again.mag
	done
	# Through standard input and output.
	halvorengraphe convert --type mag - - < first.png > piped.mag
	expect_same_pixels piped.mag first.png
}

# --colors reaches the MAG writer through the add-on's settings view.
case_write_setting() {
	local wheel=$SOURCE_DIR/samples/wheel.mag
	halvorengraphe convert "$wheel" wheel.png
	halvorengraphe convert wheel.png default.mag
	halvorengraphe --colors 16 convert wheel.png sixteen.mag
	halvorengraphe convert --colors 256 wheel.png many.mag
	colours() { halvorengraphe identify "$1" | sed 's/.*(\([0-9]*\) colors).*/\1/'; }
	[ "$(colours default.mag)" = 256 ] || fail "the initial write setting"
	[ "$(colours many.mag)" = 256 ] || fail "--colors 256"
	[ "$(colours sixteen.mag)" = 16 ] || fail "--colors 16"
	expect_same_pixels many.mag "$wheel"
	# A picture of 16 colours is written with 16 either way.
	halvorengraphe convert "$SOURCE_DIR/samples/floor.mag" floor.png
	halvorengraphe convert floor.png floor.mag
	[ "$(colours floor.mag)" = 16 ] || fail "16 colours in a 256-colour file"
}

case_corpus_to_bits() {
	need_corpus
	local file expected count=0
	while read -r file expected; do
		halvorengraphe convert "$file" out.bits
		cmp -s out.bits "$expected" || fail "$file does not translate to $expected"
		count=$((count + 1))
	done < <(corpus_pairs)
	[ "$count" -ge 18 ] || fail "only $count files in the collection"
}

case_standard_streams() {
	need_corpus
	local file=$CORPUS_DIR/made/wizard_256.mag
	halvorengraphe convert "$file" direct.png
	halvorengraphe convert --type png - - < "$file" > piped.png
	cmp -s direct.png piped.png || fail "standard input and output give another PNG"
	cat "$file" | halvorengraphe convert - piped.bits
	cmp -s piped.bits "$CORPUS_DIR/made/wizard_256.bits" || fail "a pipe gives other pixels"
	# The bitmap stream carries the pixels and the position, not the
	# file's record, so the PNG made from it is the one made from the same
	# stream as a file.
	halvorengraphe convert --type bits piped.png - | halvorengraphe convert --type png - - > again.png
	halvorengraphe convert piped.bits from-bits.png
	cmp -s from-bits.png again.png || fail "PNG to bitmap stream to PNG through pipes"
	[ "$(halvorengraphe identify - < "$file")" = "-: MAG bitmap format, (256 colors), image/mag, 480x640" ] \
		|| fail "identify of standard input"
	# Standard output needs a type, and a failure sends nothing.
	expect_status 2 halvorengraphe convert "$file" -
	echo "not an image" > junk.txt
	expect_status 1 halvorengraphe convert --type png junk.txt - > nothing.png
	[ ! -s nothing.png ] || fail "a failed conversion wrote to standard output"
}

# A pipe larger than what is held in memory is spilled to a temporary
# file and converts exactly as the same data in a file does.
case_large_pipe() {
	local side=4200 rowBytes=16800
	header() {
		# "bits", bounds 0, 0, 4199, 4199 as big-endian floats, rowBytes,
		# B_RGB32 and dataSize as big-endian integers.
		printf 'bits\x00\x00\x00\x00\x00\x00\x00\x00\x45\x83\x38\x00\x45\x83\x38\x00'
		printf '\x00\x00\x41\xa0\x00\x00\x00\x08\x04\x34\xa9\x00'
	}
	{ header; head -c $((rowBytes * side)) /dev/zero | tr '\0' '\252'; } > big.bits
	halvorengraphe convert --type mag big.bits from_file.mag
	cat big.bits | halvorengraphe convert --type mag - from_pipe.mag
	cmp -s from_file.mag from_pipe.mag || fail "a large pipe gives another MAG file"
	[ "$(cat big.bits | halvorengraphe identify -)" = "-: Be Bitmap Format, type 8, image/x-be-bitmap, 4200x4200" ] \
		|| fail "identify of a large pipe"
	expect_no_temporaries .
}

# The bitmap stream a batch input must give: a sample's is made by the
# generator, a collection file's lies beside it or in expected/.
expected_stream() {
	local name=${1##*/}
	name=${name%.*}
	case $1 in
		"$SOURCE_DIR"/samples/*) echo "generated/$name.bits" ;;
		"$CORPUS_DIR"/mag/*) echo "$CORPUS_DIR/expected/$name.bits" ;;
		*) echo "${1%.*}.bits" ;;
	esac
}

case_batch() {
	generate_samples
	local files=("$SOURCE_DIR"/samples/*.mki "$SOURCE_DIR"/samples/*.mag)
	if [ -d "$CORPUS_DIR/mag" ]; then
		files+=("$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag "$CORPUS_DIR"/made/*.mki)
	fi
	halvorengraphe convert -o batch -j 4 "${files[@]}" > summary.txt
	grep -qx "converted ${#files[@]} of ${#files[@]} files to PNG in batch" summary.txt \
		|| fail "summary: $(cat summary.txt)"
	local file
	for file in "${files[@]}"; do
		local png=batch/$(basename "${file%.*}").png
		[ -f "$png" ] || fail "no $png"
		halvorengraphe convert "$png" one.bits
		# PNG keeps no position, so only the rows are compared.
		cmp -s <(tail -c +33 one.bits) <(tail -c +33 "$(expected_stream "$file")") \
			|| fail "$png has other pixels than $file"
	done
	expect_no_temporaries batch
	# Into bitmap streams and MAG, in folders that do not exist yet.
	halvorengraphe convert -o deep/er/bits --type bits -j 4 "${files[@]}" > /dev/null
	halvorengraphe convert -o mag --type mag -j 4 batch/*.png > /dev/null
	for file in "${files[@]}"; do
		local name=$(basename "${file%.*}")
		cmp -s "deep/er/bits/$name.bits" "$(expected_stream "$file")" || fail "bits of $file"
		expect_same_pixels "mag/$name.mag" "batch/$name.png"
	done
}

case_failures() {
	need_corpus
	local good=$CORPUS_DIR/mag/lsp_title.mag
	head -c 300 "$good" > short.mag
	head -c 40 "$good" > cut_in_header.mag
	echo "plain text, no image" > notes.mag
	: > empty.mki
	printf 'bits\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\4\0\0\0\0' > colours.bits
	mkdir folder.mag out
	# Existing outputs of the failing inputs must stay as they are.
	echo "keep me" > out/short.png
	echo "keep me too" > out/notes.png
	chmod 0640 out/notes.png

	local status=0
	halvorengraphe convert -o out -j 4 "$good" short.mag cut_in_header.mag notes.mag empty.mki \
		colours.bits folder.mag missing.mag "$CORPUS_DIR/made/rose_A.mki" \
		> summary.txt 2> errors.txt || status=$?
	[ "$status" -eq 1 ] || fail "exit status $status with failing inputs"
	expect_line() { grep -qxF "$1" errors.txt || fail "no line '$1' in: $(cat errors.txt)"; }
	expect_line "halvorengraphe: short.mag: the file ends early"
	expect_line "halvorengraphe: cut_in_header.mag: the file ends early"
	expect_line "halvorengraphe: notes.mag: not a MAKI, MAG, PNG or netpbm image"
	expect_line "halvorengraphe: empty.mki: the file is empty"
	expect_line "halvorengraphe: colours.bits: the header is malformed"
	expect_line "halvorengraphe: folder.mag: it is a folder, not an image"
	expect_line "halvorengraphe: missing.mag: no such file or directory"
	[ "$(wc -l < errors.txt)" -eq 7 ] || fail "more lines than failures: $(cat errors.txt)"
	grep -qx "converted 2 of 9 files to PNG in out" summary.txt || fail "summary: $(cat summary.txt)"
	[ "$(cat out/short.png)" = "keep me" ] || fail "an existing output was changed"
	[ "$(cat out/notes.png)" = "keep me too" ] || fail "an existing output was changed"
	[ "$(stat -c %a out/notes.png)" = 640 ] || fail "an existing output lost its mode"
	for name in cut_in_header empty colours folder missing; do
		[ ! -e "out/$name.png" ] || fail "output made for the failed $name"
	done
	[ -s out/lsp_title.png ] && [ -s out/rose_A.png ] || fail "good inputs were not converted"
	expect_no_temporaries out

	# A replaced file keeps its mode; a file is never its own output.
	cp "$good" same.mag
	chmod 0600 same.mag
	expect_status 1 halvorengraphe convert same.mag same.mag 2> own.txt
	grep -qxF "halvorengraphe: same.mag: the output same.mag is the input itself" own.txt \
		|| fail "own output: $(cat own.txt)"
	ln -s same.mag link.mag
	expect_status 1 halvorengraphe convert same.mag link.mag 2> /dev/null
	cmp -s same.mag "$good" || fail "the input was changed"
	halvorengraphe convert "$good" same.png
	chmod 0604 same.png
	halvorengraphe convert "$CORPUS_DIR/made/granite_16.mag" same.png
	[ "$(stat -c %a same.png)" = 604 ] || fail "a replaced output lost its mode"

	# Two inputs of one name would write one output: the second fails.
	mkdir a b
	cp "$good" a/x.mag
	cp "$CORPUS_DIR/made/granite_16.mag" b/x.mag
	expect_status 1 halvorengraphe convert -o twice a/x.mag b/x.mag > /dev/null 2> twice.txt
	grep -qxF "halvorengraphe: b/x.mag: its output twice/x.png is also that of a/x.mag" twice.txt \
		|| fail "same output name: $(cat twice.txt)"
	expect_same_pixels twice/x.png a/x.mag
	# Nor may one input's output replace another input.
	halvorengraphe convert "$good" a/x.png
	cp a/x.png a/keep.png
	expect_status 1 halvorengraphe convert -o a a/x.mag a/x.png > /dev/null 2> replace.txt
	grep -qxF "halvorengraphe: a/x.mag: its output a/x.png is the input a/x.png" replace.txt \
		|| fail "an output over another input: $(cat replace.txt)"
	cmp -s a/x.png a/keep.png || fail "an input was replaced"

	# An output folder that cannot be written is the folder's fault; root
	# writes anywhere, so another user (a number without a name) tries.
	mkdir locked
	chmod 0555 locked
	local writer=()
	if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
		chmod 755 "$work"
		writer=(setpriv --reuid 4242 --regid 4242 --clear-groups)
	fi
	if [ ${#writer[@]} -gt 0 ] || [ ! -w locked ]; then
		expect_status 1 "${writer[@]}" "$TRANSLATE" convert "$good" locked/x.png 2> locked.txt
		grep -qxF "halvorengraphe: $good: cannot write into the folder locked: permission denied" \
			locked.txt || fail "unwritable folder: $(cat locked.txt)"
	fi
}

# A MAG file that claims 16000 x 16000 pixels, within the pixel limit,
# and holds a few: with room for them it ends early, without it there is
# no memory for them.
case_out_of_memory() {
	[ "${SANITIZED:-OFF}" = OFF ] || skip "the sanitizers need the address space"
	claim_size "$SOURCE_DIR/samples/floor.mag" 16000 16000 > huge.mag
	expect_status 1 halvorengraphe convert huge.mag huge.png 2> room.txt
	grep -qxF "halvorengraphe: huge.mag: the file ends early" room.txt || fail "$(cat room.txt)"
	(
		ulimit -v 1000000
		expect_status 1 halvorengraphe convert huge.mag huge.png 2> memory.txt
	)
	grep -qxF "halvorengraphe: huge.mag: out of memory" memory.txt || fail "$(cat memory.txt)"
	[ ! -e huge.png ] || fail "an output was left"
	# Colour reduction of a picture of millions of colours: the quantiser
	# is not called without the memory it needs, so that the command fails
	# for want of memory, or succeeds, but never crashes.
	noise_bits > noise.bits
	local limit
	for limit in 100000 150000 200000; do
		rm -f noise.mag
		local status=0
		(
			ulimit -v "$limit"
			halvorengraphe convert noise.bits noise.mag 2> memory.txt
		) || status=$?
		if [ "$status" -eq 1 ]; then
			grep -qxF "halvorengraphe: noise.bits: out of memory" memory.txt \
				|| fail "reduction in $limit KiB: $(cat memory.txt)"
			[ ! -e noise.mag ] || fail "reduction in $limit KiB: an output was left"
		else
			[ "$status" -eq 0 ] && [ -s noise.mag ] || fail "reduction in $limit KiB: exit status $status"
		fi
	done
	expect_no_temporaries .
}

case_usage() {
	expect_status 2 halvorengraphe
	expect_status 2 halvorengraphe convert
	expect_status 2 halvorengraphe convert only-one.mag
	expect_status 2 halvorengraphe convert a.mag b.c d.e
	expect_status 2 halvorengraphe convert a.mag b.jpeg
	expect_status 2 halvorengraphe convert --type gif a.mag b.png
	expect_status 2 halvorengraphe --aspect sideways identify a.mag
	expect_status 2 halvorengraphe --colors 17 identify a.mag
	expect_status 2 halvorengraphe convert -o out -j 0 a.mag
	expect_status 2 halvorengraphe convert -o out - 2> stdin.txt
	expect_status 2 halvorengraphe frobnicate
	expect_status 0 halvorengraphe --help > help.txt
	for word in convert identify list --aspect --colors HALVORENGRAPHE_TRANSLATORS "Exit status"; do
		grep -q -- "$word" help.txt || fail "--help says nothing of $word"
	done
	expect_status 0 halvorengraphe convert --help > /dev/null
	halvorengraphe --version | grep -q '^halvorengraphe [0-9]' || fail "--version"
}

# A library that only some conversions need is loaded when one does: a
# small picture becomes a PNG without libdeflate or the quantiser; a
# larger one loads libdeflate for its image data, and a picture of many
# colours the quantiser to become MAG.
case_libraries_on_need() {
	local samples=$SOURCE_DIR/samples
	local loaded='file=[^ ]*lib%s[.]so'
	LD_DEBUG=files halvorengraphe convert --fit 32 "$samples/wheel.mag" small.png 2> loaded.txt \
		|| fail "small picture: $(cat loaded.txt)"
	# shellcheck disable=SC2059
	! grep -E "$(printf "$loaded" '(deflate|imagequant)')" loaded.txt \
		|| fail "a small picture's conversion loads libdeflate or the quantiser"
	if [ "${LIBDEFLATE:-ON}" = ON ]; then
		LD_DEBUG=files halvorengraphe convert "$samples/wheel.mag" wheel.png 2> loaded.txt \
			|| fail "large picture: $(cat loaded.txt)"
		# shellcheck disable=SC2059
		grep -qE "$(printf "$loaded" deflate)" loaded.txt \
			|| fail "a larger picture is written without libdeflate"
	fi
	if [ "${IMAGEQUANT:-ON}" = ON ]; then
		LD_DEBUG=files halvorengraphe --colors 16 convert wheel.png reduced.mag 2> loaded.txt \
			|| fail "reduction: $(cat loaded.txt)"
		# shellcheck disable=SC2059
		grep -qE "$(printf "$loaded" imagequant)" loaded.txt \
			|| fail "a reduction is made without the quantiser"
	fi
}

# Nothing but a view needs the display: conversions (settings changes
# included), identify and list map none of its libraries.
case_headless() {
	local samples=$SOURCE_DIR/samples
	halvorengraphe convert "$samples/wheel.mag" wheel.png
	local commands=(
		"--version"
		"convert $samples/wheel.mag out.png"
		"convert --fit 64 $samples/landscape.mki out.mag"
		"--colors 16 --aspect normal convert wheel.png out.mag"
		"identify $samples/floor.mag wheel.png"
		"list")
	local command
	for command in "${commands[@]}"; do
		# shellcheck disable=SC2086
		LD_DEBUG=files halvorengraphe $command > /dev/null 2> loaded.txt \
			|| fail "$command: $(cat loaded.txt)"
		grep -q 'file=.*libkits' loaded.txt || fail "$command: no list of loaded files"
		! grep -E 'file=[^ ]*lib(X11|Xft|fontconfig|freetype)[.-]' loaded.txt \
			|| fail "$command maps a display library"
	done
}

case_identify_and_list() {
	need_corpus
	halvorengraphe identify "$CORPUS_DIR/mag/pctv_sasa4.mag" "$CORPUS_DIR/made/logo_B.mki" \
		"$CORPUS_DIR/made/wizard_256.bits" > identify.txt
	cat > expected.txt <<-LINES
	$CORPUS_DIR/mag/pctv_sasa4.mag: MAG bitmap format, (16 colors), image/mag, 384x400+80+0
	$CORPUS_DIR/made/logo_B.mki: MAKI bitmap format, type b (16 colors), image/maki, 640x400
	$CORPUS_DIR/made/wizard_256.bits: Be Bitmap Format, type 8, image/x-be-bitmap, 480x640
	LINES
	diff -u expected.txt identify.txt || fail "identify"
	halvorengraphe convert "$CORPUS_DIR/mag/lsp_title.mag" title.png
	[ "$(halvorengraphe identify title.png)" = "title.png: PNG image, 4-bit indexed, image/png, 384x100" ] \
		|| fail "identify of a PNG: $(halvorengraphe identify title.png)"
	head -c 100 "$CORPUS_DIR/mag/lsp_title.mag" > cut.mag
	expect_status 1 halvorengraphe identify cut.mag title.png > some.txt 2> errors.txt
	grep -qxF "halvorengraphe: cut.mag: the file ends early" errors.txt || fail "identify of a cut file"
	[ "$(wc -l < some.txt)" -eq 1 ] || fail "identify stopped at the failing file"

	halvorengraphe list > list.txt
	for line in "Halvorengraphe, version 0" \
		"  MAKI file format translator ver.0.02     1999.4.11" \
		"  reads:    image/x-be-bitmap (Be Bitmap Format), image/maki (MAKI bitmap format), image/mag (MAG bitmap format)" \
		"  writes:   image/x-be-bitmap (Be Bitmap Format), image/mag (MAG bitmap format)" \
		"PNG Images, version 100" \
		"  reads:    image/png (PNG image), image/x-be-bitmap (Be Bitmap Format)"; do
		grep -qxF -- "$line" list.txt || fail "list lacks '$line': $(cat list.txt)"
	done
	# The folders of the environment variable replace the ones next to the
	# program; an empty folder leaves nothing to convert with.
	mkdir only-png empty
	cp "$(dirname "$TRANSLATE")"/translators/PNGTranslator.so only-png/
	[ "$(HALVORENGRAPHE_TRANSLATORS=$work/only-png halvorengraphe list | grep -c version)" -eq 1 ] \
		|| fail "HALVORENGRAPHE_TRANSLATORS"
	HALVORENGRAPHE_TRANSLATORS=$work/only-png expect_status 1 halvorengraphe convert \
		"$CORPUS_DIR/mag/lsp_title.mag" x.png 2> /dev/null
	# A broken add-on leaves its name to the same add-on in a later folder.
	mkdir broken-png
	echo "not an add-on" > broken-png/PNGTranslator.so
	HALVORENGRAPHE_TRANSLATORS=$work/broken-png:$work/only-png expect_status 1 halvorengraphe list \
		> broken-list.txt 2> broken.txt
	grep -q "^PNG Images" broken-list.txt || fail "a broken add-on hides the one after it"
	grep -q "^halvorengraphe: $work/broken-png/PNGTranslator.so: " broken.txt || fail "list: $(cat broken.txt)"
	HALVORENGRAPHE_TRANSLATORS=$work/empty expect_status 1 halvorengraphe list 2> none.txt
	grep -qxF "halvorengraphe: no translator could be loaded from $work/empty" none.txt \
		|| fail "no translators: $(cat none.txt)"
	# Nor is any file blamed for it.
	echo "not an add-on" > empty/broken.so
	HALVORENGRAPHE_TRANSLATORS=$work/empty expect_status 1 halvorengraphe convert \
		"$CORPUS_DIR/mag/lsp_title.mag" x.png 2> none.txt
	[ "$(tail -n 1 none.txt)" = "halvorengraphe: no translator could be loaded from $work/empty" ] \
		&& [ "$(wc -l < none.txt)" -eq 2 ] && grep -q "^halvorengraphe: $work/empty/broken.so: " none.txt \
		&& ! grep -q "broken.so: .*broken.so" none.txt \
		|| fail "convert without translators: $(cat none.txt)"
}

# A bitmap stream of 3000 x 3000 pixels of noise on standard output.
noise_bits() {
	printf 'bits'
	printf '\0\0\0\0\0\0\0\0\x45\x3b\x70\0\x45\x3b\x70\0'   # bounds 0, 0, 2999, 2999
	printf '\0\0\x2e\xe0\0\0\0\x08\x02\x25\x51\0'           # rowBytes, B_RGB32, dataSize
	head -c $((3000 * 3000 * 4)) /dev/urandom
}

case_signals() {
	# A large bitmap stream of noise takes a while to compress; stop the
	# conversion while its temporary file exists.
	local signal
	for signal in TERM INT; do
		rm -rf out && mkdir out
		noise_bits > noise.bits
		echo "an older picture" > out/noise.png
		# Job control keeps SIGINT from being ignored by a background job.
		set -m
		"$TRANSLATE" convert noise.bits out/noise.png &
		local pid=$! waited=0
		set +m
		until [ -n "$(find out -name '.halvorengraphe-noise.png.??????' | head -n 1)" ]; do
			sleep 0.01
			waited=$((waited + 1))
			[ "$waited" -lt 3000 ] || fail "no temporary file appeared"
		done
		kill -s "$signal" "$pid"
		local status=0
		wait "$pid" || status=$?
		[ "$status" -ne 0 ] || fail "SIG$signal did not stop the conversion"
		expect_no_temporaries out
		[ "$(cat out/noise.png)" = "an older picture" ] || fail "SIG$signal damaged the old file"
	done
}

case_mime_and_thumbnailer() {
	command -v update-mime-database > /dev/null || skip "no update-mime-database"
	mkdir -p mime/packages
	cp "$SOURCE_DIR/host/desktop/halvorengraphe.xml" mime/packages/
	# Inside the data folders, so that the database has nothing to warn of
	# but the file itself.
	XDG_DATA_HOME=$work XDG_DATA_DIRS=$work update-mime-database mime 2> mime.err
	[ ! -s mime.err ] || fail "update-mime-database: $(cat mime.err)"
	grep -qx "image/mag" mime/types && grep -qx "image/maki" mime/types || fail "types"
	grep -q ":image/mag:\*\.mag$" mime/globs2 || fail "glob of image/mag"
	grep -q ":image/maki:\*\.mki$" mime/globs2 || fail "glob of image/maki"
	for magic in "MAKI02  " "MAKI01A " "MAKI01B "; do
		grep -qaF "$magic" mime/magic || fail "magic $magic"
	done

	# The thumbnailer's own command line, with the size, input and output a
	# file manager gives it.
	local entry=$BUILD_DIR/host/halvorengraphe.thumbnailer
	grep -qx "MimeType=image/mag;image/maki;" "$entry" || fail "thumbnailer types"
	need_corpus
	local command into_pipe
	thumbnailer_command "$entry" 128 "$CORPUS_DIR/made/wizard_256.mag" "$work/thumbnail" command
	thumbnailer_command "$entry" 128 "$CORPUS_DIR/made/wizard_256.mag" /dev/stdout into_pipe
	# The service makes the file and reads the thumbnail through its own
	# descriptor, so the file must be filled, not replaced.
	echo "left by an earlier thumbnail, longer than nothing" > thumbnail
	exec 3< thumbnail
	"${command[@]}"
	[ "$(halvorengraphe identify thumbnail | sed 's/.*, //')" = "96x128" ] \
		|| fail "thumbnail: $(halvorengraphe identify thumbnail)"
	cat <&3 > through_descriptor
	exec 3<&-
	cmp -s thumbnail through_descriptor || fail "the thumbnail is not in the file the service holds"
	# Into a pipe, which has nothing to truncate, the same PNG.
	"${into_pipe[@]}" | cat > piped
	cmp -s thumbnail piped || fail "the thumbnail into a pipe differs"
	# A failed thumbnail leaves the file as it was.
	echo "not an image" > broken.mag
	if halvorengraphe thumbnail --size 128 broken.mag thumbnail 2> /dev/null; then
		fail "a thumbnail of a broken file"
	fi
	cmp -s thumbnail through_descriptor || fail "a failed thumbnail changed the file"
	# Small pictures are never enlarged.
	halvorengraphe convert --fit 512 --type png "$CORPUS_DIR/mag/lsp_title.mag" small
	[ "$(halvorengraphe identify small | sed 's/.*, //')" = "384x100" ] || fail "enlarged"
}

case_install() {
	# A prefix whose path a shell would split, or expand.
	local prefix="$work/installed programs, \$HOME & 100%"
	cmake --install "$BUILD_DIR" --prefix "$prefix" > /dev/null
	local program=$prefix/bin/halvorengraphe
	[ -x "$program" ] || fail "no installed program"
	# The installed program finds its kits and add-ons by itself.
	env -i "$program" list > list.txt || fail "installed program: $(cat list.txt)"
	grep -q "^Halvorengraphe, version 0$" list.txt && grep -q "^PNG Images, version" list.txt \
		&& grep -q "^PNM Images, version" list.txt || fail "installed add-ons: $(cat list.txt)"
	grep -q "file:     $prefix/lib" list.txt || fail "add-ons from outside the prefix"
	for file in share/man/man1/halvorengraphe.1 share/mime/packages/halvorengraphe.xml \
		share/thumbnailers/halvorengraphe.thumbnailer share/bash-completion/completions/halvorengraphe; do
		[ -f "$prefix/$file" ] || fail "not installed: $file"
	done
	local entry=$prefix/share/thumbnailers/halvorengraphe.thumbnailer command
	grep -qxF "TryExec=$program" "$entry" || fail "thumbnailer TryExec: $(cat "$entry")"
	thumbnailer_command "$entry" 64 "$SOURCE_DIR/samples/wheel.mag" "$work/wheel thumbnail" command
	[ "${command[*]}" = "$program thumbnail --size 64 $SOURCE_DIR/samples/wheel.mag $work/wheel thumbnail" ] \
		&& [ "${#command[@]}" -eq 6 ] || fail "thumbnailer Exec: $(grep ^Exec= "$entry")"
	env -i "${command[@]}" && [ "$(halvorengraphe identify "$work/wheel thumbnail" | sed 's/.*, //')" = 64x43 ] \
		|| fail "the installed thumbnailer"
	if [ -d "$CORPUS_DIR/mag" ]; then
		env -i "$program" convert "$CORPUS_DIR/mag/lsp_title.mag" title.bits
		cmp -s title.bits "$CORPUS_DIR/expected/lsp_title.bits" || fail "installed conversion"
	fi
}

case_png_against_imagemagick() {
	command -v convert > /dev/null || skip "no ImageMagick"
	need_corpus
	# Our PNGs read by another decoder give the pixels of the bitmap stream.
	local file=$CORPUS_DIR/made/wizard_256.mag
	halvorengraphe convert "$file" ours.png
	convert ours.png -depth 8 rgb:theirs.rgb
	convert -size 480x640+32 -depth 8 bgra:"$CORPUS_DIR/made/wizard_256.bits" -alpha off \
		-depth 8 rgb:expected.rgb
	cmp -s theirs.rgb expected.rgb || fail "another decoder reads other pixels from our PNG"
	# PNGs of other writers, of several colour types and depths, read here
	# as that writer reads them back. 16-bit samples may round either way
	# on their way to 8 bits, so those may differ by one level.
	local kind
	for kind in "-type Grayscale -depth 8" "-type Palette" "-type TrueColor -interlace PNG" \
		"-type Bilevel" "-type Grayscale -depth 16" "-type TrueColorAlpha -depth 16"; do
		# shellcheck disable=SC2086
		convert ours.png $kind other.png
		convert other.png -alpha off -depth 8 rgb:other.rgb
		halvorengraphe convert other.png other.bits
		convert -size 480x640+32 -depth 8 bgra:other.bits -alpha off -depth 8 rgb:ours.rgb
		if [[ $kind == *16 ]]; then
			local differing
			differing=$(compare -metric AE -fuzz 0.4% -size 480x640 -depth 8 rgb:other.rgb \
				rgb:ours.rgb null: 2>&1 || true)
			[ "$differing" = 0 ] || fail "$differing pixels differ in a PNG made with $kind"
		else
			cmp -s other.rgb ours.rgb || fail "other pixels from a PNG made with $kind"
		fi
	done
}

# Every kind of output becomes what it must: a file is replaced and a new
# name made through a temporary file, a link is followed (and creates its
# target when it points nowhere), and whatever is not a file (a device, a
# FIFO, a socket, an open descriptor) is written where it stands.
case_output_kinds() {
	local mag=$SOURCE_DIR/samples/floor.mag
	halvorengraphe convert "$mag" expected.png
	same() { cmp -s expected.png "$1" || fail "$2: not the picture"; }

	echo old > regular.png
	chmod 6755 regular.png
	halvorengraphe convert "$mag" regular.png
	same regular.png "regular file"
	[ "$(stat -c %a regular.png)" = 755 ] || fail "replaced file: mode $(stat -c %a regular.png)"

	(umask 027 && halvorengraphe convert "$mag" new.png)
	same new.png "new name"
	[ "$(stat -c %a new.png)" = 640 ] || fail "new file: mode $(stat -c %a new.png)"

	echo old > target.png
	ln -s target.png live.png
	halvorengraphe convert "$mag" live.png
	[ -L live.png ] || fail "a live link was replaced"
	same target.png "live link"

	mkdir elsewhere
	ln -s elsewhere/made.png dangling.png
	halvorengraphe convert "$mag" dangling.png
	[ -L dangling.png ] || fail "a dangling link was replaced"
	same elsewhere/made.png "dangling link"
	ln -s missing/x.png lost.png
	expect_status 1 halvorengraphe convert "$mag" lost.png 2> lost.txt
	[ -L lost.png ] && [ ! -e missing ] || fail "a link into no folder"

	mkfifo fifo.png
	cat fifo.png > from_fifo.png &
	halvorengraphe convert "$mag" fifo.png
	wait $!
	[ -p fifo.png ] || fail "the FIFO was replaced"
	same from_fifo.png "FIFO"

	# Descriptor links, never by the names in /dev: a program that got them
	# wrong would replace the machine's own node.
	halvorengraphe convert --type png "$mag" /proc/self/fd/3 3>&1 | cat > from_fd.png
	same from_fd.png "/proc/self/fd link"
	halvorengraphe convert --type png "$mag" >(cat > from_substitution.png)
	wait $!
	same from_substitution.png ">(...)"
	# A descriptor keeps its own position: ">>" appends.
	echo "log:" > log.txt
	halvorengraphe convert --type png "$mag" /proc/self/fd/1 >> log.txt
	cmp -s <(echo "log:"; cat expected.png) log.txt || fail "appending through a descriptor link"

	if mknod node c 1 3 2> /dev/null; then
		halvorengraphe convert --type png "$mag" node
		[ -c node ] || fail "a device node was replaced"
	else
		echo "row skipped: no device node can be made here"
	fi

	if [ -x /usr/bin/python3 ]; then
		/usr/bin/python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind("socket.png")
server.listen(1)
open("listening", "w").close()
connection, _ = server.accept()
with open("from_socket.png", "wb") as out:
    while True:
        data = connection.recv(65536)
        if not data:
            break
        out.write(data)
' &
		local listener=$! waited=0
		until [ -e listening ]; do
			sleep 0.01
			waited=$((waited + 1))
			[ "$waited" -lt 1000 ] || fail "no socket"
		done
		halvorengraphe convert "$mag" socket.png
		wait "$listener"
		[ -S socket.png ] || fail "the socket was replaced"
		same from_socket.png "socket"
	fi

	# Names as long as a folder allows, of one byte and of two a character.
	local long=""
	for _ in $(seq 251); do long+=a; done
	local wide=""
	for _ in $(seq 125); do wide+=é; done
	for name in "$long.png" "$wide.png"; do
		halvorengraphe convert "$mag" "$name"
		same "$name" "a name of $(printf %s "$name" | wc -c) bytes"
		halvorengraphe convert "$mag" "$name"
		same "$name" "a long name replaced"
	done
	expect_no_temporaries .
	expect_no_temporaries elsewhere
}

# A file converted into its own type is checked as into any other: a
# damaged one fails and leaves nothing; a sound one is copied as it is,
# record and 200-line flag included, unless the options ask for another
# file: fewer colours than a MAG file has, colours on an old machine's
# levels that it does not have, another size.
case_same_type() {
	local samples=$SOURCE_DIR/samples
	cp "$samples/wheel.mag" "$samples/circles200.mag" "$samples/floor.mag" .
	local name
	for name in wheel circles200 floor; do
		halvorengraphe convert "$name.mag" "$name.png"
	done
	halvorengraphe convert wheel.mag wheel.bits
	head -c 2000 wheel.mag > cut.mag
	head -c 2000 wheel.png > cut.png
	head -c 2000 wheel.bits > cut.bits
	# A byte of the compressed data changed: its checksum no longer holds.
	cp wheel.png flipped.png
	printf '\xff' | dd of=flipped.png bs=1 seek=$(($(stat -c %s wheel.png) - 40)) conv=notrunc status=none
	# Flag A's offset beyond the end of the file.
	cp wheel.mag offsets.mag
	local header
	header=$(( $(LC_ALL=C grep -obUaP '\x1a' wheel.mag | head -n 1 | cut -d: -f1) + 1 ))
	printf '\xff\xff\xff\x7f' | dd of=offsets.mag bs=1 seek=$((header + 12)) conv=notrunc status=none
	# Rows shorter than their pixels (rowBytes 16), and a data size short
	# of the rows.
	cp wheel.bits rows.bits
	printf '\0\0\0\x10' | dd of=rows.bits bs=1 seek=20 conv=notrunc status=none
	cp wheel.bits size.bits
	printf '\0\0\0\x10' | dd of=size.bits bs=1 seek=28 conv=notrunc status=none
	local file reason
	while IFS='|' read -r file reason; do
		local out=out.${file##*.}
		expect_status 1 halvorengraphe convert "$file" "$out" 2> why.txt
		grep -qxF "halvorengraphe: $file: $reason" why.txt || fail "$file: $(cat why.txt)"
		[ ! -e "$out" ] || fail "$file left an output"
	done <<-CASES
	cut.mag|the file ends early
	offsets.mag|flag B starts before flag A
	cut.png|the file ends early
	flipped.png|the image data is damaged
	cut.bits|the file ends early
	rows.bits|the header is malformed
	size.bits|the header is malformed
	CASES
	expect_no_temporaries .

	# Damage the codecs name: flag A a byte short of its rows' bits, flag
	# B cut off by the pixel data, a MAKI file's bounds emptied.
	python3 - wheel.mag <<-'PY'
	import struct, sys
	data = open(sys.argv[1], "rb").read()
	header = data.index(b"\x1a", 31) + 1
	flag_a, flag_b = struct.unpack_from("<II", data, header + 12)
	def patched(name, field, value):
	    out = bytearray(data)
	    struct.pack_into("<I", out, header + field, value)
	    open(name, "wb").write(out)
	patched("short-flag-a.mag", 16, flag_a + 640 * 400 // 32 // 8 - 1)
	patched("flag-b.mag", 24, flag_b + 2)
	PY
	cp "$samples/landscape.mki" reversed.mki
	printf '\x7f\xff' | dd of=reversed.mki bs=1 seek=$((32 + 8)) conv=notrunc status=none
	while IFS='|' read -r file reason; do
		expect_status 1 halvorengraphe convert "$file" out.png 2> why.txt
		grep -qxF "halvorengraphe: $file: $reason" why.txt || fail "$file: $(cat why.txt)"
	done <<-CASES
	short-flag-a.mag|flag A is too short for the image's rows
	flag-b.mag|flag B runs out
	reversed.mki|the header's bounds enclose no pixel
	CASES

	# A 16-colour file already on the levels of 4 bits a channel, with a
	# user name of its own, which only a copy keeps.
	halvorengraphe convert --channel-bits 4 floor.png levels.mag
	printf '%-19s' 'A collector' | dd of=levels.mag bs=1 seek=12 conv=notrunc status=none
	halvorengraphe convert levels.mag levels.png
	# Written anew, a file has the pixels the same options make of the
	# picture as read (a 200-line one with its rows doubled, as the
	# translator writes no 200-line flag).
	local options outcome
	while IFS='|' read -r file options outcome; do
		local out=out.${file##*.}
		rm -f "$out"
		# shellcheck disable=SC2086
		halvorengraphe convert $options "$file" "$out" 2> /dev/null
		case $outcome in
		copied) cmp -s "$file" "$out" || fail "$file with '$options' is not copied as it is" ;;
		anew)
			cmp -s "$file" "$out" && fail "$file with '$options' is copied"
			# shellcheck disable=SC2086
			halvorengraphe convert $options "${file%.*}.png" expected.mag 2> /dev/null
			expect_same_pixels "$out" expected.mag ;;
		esac
	done <<-CASES
	wheel.mag||copied
	circles200.mag||copied
	circles200.mag|--aspect normal|copied
	circles200.mag|--report report.json|copied
	floor.mag|--colors 16|copied
	levels.mag|--channel-bits 4|copied
	wheel.png||copied
	wheel.png|--report report.json|copied
	wheel.bits||copied
	wheel.mag|--colors 16|anew
	floor.mag|--channel-bits 4|anew
	circles200.mag|--channel-bits 3|anew
	wheel.mag|--scale 2|anew
	CASES
	colours() { halvorengraphe identify "$1" | sed 's/.*(\([0-9]*\) colors).*/\1/'; }
	halvorengraphe --colors 16 convert wheel.mag sixteen.mag 2> /dev/null
	[ "$(colours sixteen.mag)" = 16 ] || fail "MAG to MAG with --colors 16: $(colours sixteen.mag)"
}

# Input that cannot seek is held up to a limit and refused beyond it,
# in memory and in the temporary file that takes what memory does not.
case_bounded_input() {
	mkdir held
	export TMPDIR=$work/held
	expect_status 1 halvorengraphe --max-input 1M convert /dev/zero out.png 2> zero.txt
	grep -qxF "halvorengraphe: /dev/zero: larger than 1 MiB, the most held of an input that cannot seek (--max-input)" \
		zero.txt || fail "/dev/zero: $(cat zero.txt)"
	local status=0
	head -c 80M /dev/zero | halvorengraphe convert --max-input 70M --type png - - > out.png 2> pipe.txt \
		|| status=$?
	[ "$status" -eq 1 ] || fail "a pipe beyond the limit: exit status $status"
	grep -qxF "halvorengraphe: -: larger than 70 MiB, the most held of an input that cannot seek (--max-input)" \
		pipe.txt || fail "a pipe beyond the limit: $(cat pipe.txt)"
	[ ! -s out.png ] || fail "output from a refused input"
	[ -z "$(ls -A held)" ] || fail "left in TMPDIR: $(ls -A held)"
	halvorengraphe --max-input 100K convert --type bits - - < "$SOURCE_DIR/samples/floor.mag" > floor.bits
	halvorengraphe convert "$SOURCE_DIR/samples/floor.mag" direct.bits
	cmp -s floor.bits direct.bits || fail "a pipe within the limit"
}

# Output that is lost is a failure, said once: a full disk or a closed
# standard output for every command that prints there.
case_lost_output() {
	local sample=$SOURCE_DIR/samples/floor.mag
	local command
	while read -r command; do
		local target reason
		for target in full closed; do
			local status=0
			if [ "$target" = full ]; then
				reason="no space left on device"
				# shellcheck disable=SC2086
				halvorengraphe $command > /dev/full 2> lost.txt || status=$?
			else
				reason="bad file descriptor"
				# shellcheck disable=SC2086
				halvorengraphe $command >&- 2> lost.txt || status=$?
			fi
			[ "$status" -eq 1 ] || fail "$command to a $target output: exit status $status"
			[ "$(wc -l < lost.txt)" -eq 1 ] && grep -q "cannot write to standard output: $reason$" lost.txt \
				|| fail "$command to a $target output: $(cat lost.txt)"
		done
	done <<-COMMANDS
	identify $sample
	list
	--help
	--version
	convert -o batch $sample
	convert -o batch --report - $sample
	convert --type png $sample -
	COMMANDS
}

# Files are flushed to the disk before they replace others; a new name
# only when asked.
case_sync() {
	command -v strace > /dev/null && strace -o /dev/null true 2> /dev/null || skip "no strace"
	local sample=$SOURCE_DIR/samples/floor.mag
	flushes() {
		strace -f -e trace=fsync,fdatasync -o trace.txt "$TRANSLATE" "$@" > /dev/null
		grep -c 'sync(' trace.txt || true
	}
	[ "$(flushes convert "$sample" new.png)" -eq 0 ] || fail "a new output was flushed"
	[ "$(flushes convert "$sample" new.png)" -eq 1 ] || fail "a replacing output was not flushed"
	[ "$(flushes convert --sync "$sample" synced.png)" -eq 2 ] || fail "--sync: not the file and its folder"
	[ "$(flushes convert --sync -o batch "$sample" "$SOURCE_DIR/samples/wheel.mag")" -eq 4 ] \
		|| fail "--sync in a batch"
}

# A picture larger than the pixel limit is refused at its header, before
# it is decoded; the thumbnailer entry keeps to a much lower limit.
case_pixel_limit() {
	local sample=$SOURCE_DIR/samples/floor.mag
	halvorengraphe convert "$sample" floor.png
	halvorengraphe convert "$sample" floor.bits
	local file
	for file in "$sample" floor.png floor.bits; do
		expect_status 1 halvorengraphe --max-pixels 255999 convert "$file" out.mag 2> large.txt
		grep -qxF "halvorengraphe: $file: too large: 640 x 400 pixels, more than the limit of 255999 (--max-pixels)" \
			large.txt || fail "$file: $(cat large.txt)"
		expect_status 1 halvorengraphe --max-pixels 255999 identify "$file" > /dev/null 2> large.txt
		grep -q "too large" large.txt || fail "identify $file: $(cat large.txt)"
		halvorengraphe convert --max-pixels 256000 "$file" out.bits
	done
	[ ! -e out.mag ] || fail "an output past the limit"

	local command
	claim_size "$sample" 4096 4097 > tall.mag
	thumbnailer_command "$BUILD_DIR/host/halvorengraphe.thumbnailer" 128 tall.mag thumbnail.png command
	local status=0
	"${command[@]}" 2> thumbnail.txt || status=$?
	[ "$status" -eq 1 ] || fail "the thumbnailer took 4096 x 4097 pixels"
	grep -q "too large: 4096 x 4097 pixels, more than the limit of 16777216" thumbnail.txt \
		|| fail "thumbnailer: $(cat thumbnail.txt)"
	expect_status 1 halvorengraphe thumbnail --max-pixels 16781312 tall.mag thumbnail.png 2> given.txt
	grep -qxF "halvorengraphe: tall.mag: the file ends early" given.txt || fail "thumbnail --max-pixels: $(cat given.txt)"
}

# PSNR in dB of two pictures after a Gaussian blur of radius 1, which
# judges a dithered picture by the colours it mixes, as an eye does.
blurred_psnr() {
	convert "$1" -gaussian-blur 0x1 a-blurred.png
	convert "$2" -gaussian-blur 0x1 b-blurred.png
	compare -metric PSNR a-blurred.png b-blurred.png null: 2>&1 | cut -d' ' -f1 || true
}

unique_colours() { identify -format '%k' "$1"; }

# Pictures of more colours than a MAG file holds get a palette of their
# own and say so; pictures that fit keep every colour, silently.
case_colour_reduction() {
	command -v convert > /dev/null || skip "no ImageMagick"
	convert -size 320x200 -seed 7 plasma:red-blue -depth 8 photo.png
	local many
	many=$(unique_colours photo.png)
	[ "$many" -gt 1000 ] || fail "the test picture has only $many colours"
	if [ "${IMAGEQUANT:-ON}" = OFF ]; then
		# Built without a palette chooser: the fixed palette, said the same way.
		halvorengraphe convert photo.png default.mag 2> said.txt
		halvorengraphe --palette fixed convert photo.png fixed.mag 2> /dev/null
		cmp -s default.mag fixed.mag || fail "without a palette chooser, not the fixed palette"
		[ "$(cat said.txt)" = "halvorengraphe: photo.png: $many colours reduced to the fixed palette of 216" ] \
			|| fail "without a palette chooser the warning is: $(cat said.txt)"
		return
	fi
	local colours
	for colours in 16 256; do
		halvorengraphe --colors "$colours" convert photo.png adaptive.mag 2> said.txt
		halvorengraphe --colors "$colours" --palette fixed convert photo.png fixed.mag 2> fixed.txt
		halvorengraphe convert adaptive.mag adaptive.png
		halvorengraphe convert fixed.mag fixed.png
		local kept
		kept=$(unique_colours adaptive.png)
		[ "$kept" -le "$colours" ] || fail "$kept colours in a file of $colours"
		[ "$(cat said.txt)" = "halvorengraphe: photo.png: $many colours reduced to $kept" ] \
			|| fail "at $colours colours the warning is: $(cat said.txt)"
		local fixedSize=8
		[ "$colours" = 256 ] && fixedSize=216
		[ "$(cat fixed.txt)" = \
			"halvorengraphe: photo.png: $many colours reduced to the fixed palette of $fixedSize" ] \
			|| fail "the fixed palette's warning is: $(cat fixed.txt)"
		local ours theirs
		ours=$(blurred_psnr photo.png adaptive.png)
		theirs=$(blurred_psnr photo.png fixed.png)
		awk -v a="$ours" -v b="$theirs" 'BEGIN { exit !(a >= b + 8) }' \
			|| fail "at $colours colours $ours dB, the fixed palette $theirs dB"
		# Quiet, on any number of threads, the same bytes.
		OMP_NUM_THREADS=5 halvorengraphe --colors "$colours" convert -q photo.png again.mag 2> said.txt
		[ ! -s said.txt ] || fail "-q still says: $(cat said.txt)"
		cmp -s adaptive.mag again.mag || fail "two conversions at $colours colours differ"
	done

	# The fixed palette is the translator's own, applied by another program:
	# 8 colours by the top bit of each channel, 216 by levels of 43.
	halvorengraphe --colors 16 --palette fixed convert photo.png fixed.mag 2> /dev/null
	convert photo.png -channel RGB -threshold 50% expected.png
	expect_same_pixels fixed.mag expected.png
	halvorengraphe --palette fixed convert photo.png fixed.mag 2> /dev/null
	convert photo.png -channel RGB -fx 'floor(u * 255 / 43) * 51 / 255' -depth 8 expected.png
	expect_same_pixels fixed.mag expected.png

	# Without dithering, each pixel takes the nearest colour of the palette:
	# fewer colours of the picture survive side by side.
	halvorengraphe --colors 16 --dither none convert photo.png plain.mag 2> /dev/null
	halvorengraphe convert plain.mag plain.png
	[ "$(unique_colours plain.png)" -le 16 ] || fail "no dithering, too many colours"
	cmp -s plain.mag again.mag && fail "--dither none changes nothing"

	# A machine of 4 (or 3) bits a channel: every colour on its levels.
	halvorengraphe --colors 16 --channel-bits 4 convert photo.png bits4.mag 2> /dev/null
	halvorengraphe convert "$SOURCE_DIR/samples/wheel.mag" wheel.png
	halvorengraphe --channel-bits 3 convert wheel.png bits3.mag 2> said.txt
	local file levels
	for file in bits4.mag bits3.mag; do
		halvorengraphe convert "$file" levels.png
		levels=$(convert levels.png -unique-colors -depth 8 txt:- | tail -n +2 \
			| sed 's/^[^(]*(\([0-9,]*\)).*/\1/' | tr ',' '\n' | sort -nu | tr '\n' ' ')
		case $file in
		bits4.mag) awk -v l="$levels" 'BEGIN { n = split(l, v); for (i = 1; i <= n; i++)
			if (v[i] % 17) exit 1 }' ;;
		bits3.mag) [[ " $levels" =~ ^(\ (0|36|73|109|146|182|219|255))+\ $ ]] ;;
		esac || fail "$file has the channel values $levels"
	done
	# The fixed palette is the translator's own, on no machine's levels.
	expect_status 2 halvorengraphe --palette fixed --channel-bits 4 convert photo.png none.mag 2> /dev/null
	[ ! -e none.mag ] || fail "--palette fixed --channel-bits 4 wrote a file"
	# The wheel has 256 colours of its own: only rounded, yet some merge.
	grep -q "^halvorengraphe: wheel.png: 256 colours reduced to [0-9]*$" said.txt \
		|| fail "rounding to 3 bits says: $(cat said.txt)"

	# A picture that fits says nothing and keeps its colours.
	for colours in 16 256; do
		halvorengraphe --colors "$colours" convert "$SOURCE_DIR/samples/floor.mag" floor.png 2> said.txt
		halvorengraphe --colors "$colours" convert floor.png floor.mag 2>> said.txt
		[ ! -s said.txt ] || fail "a picture of 16 colours: $(cat said.txt)"
		expect_same_pixels floor.mag "$SOURCE_DIR/samples/floor.mag"
	done
	halvorengraphe convert wheel.png wheel.mag 2> said.txt
	[ ! -s said.txt ] || fail "a picture of 256 colours at 256: $(cat said.txt)"
	halvorengraphe --colors 16 convert wheel.png wheel16.mag 2> said.txt
	grep -q "^halvorengraphe: wheel.png: 256 colours reduced to 1[0-6]$" said.txt \
		|| fail "256 colours at 16: $(cat said.txt)"
	# A MAG file written anew at 16 colours is reduced the same way; copied
	# at 256, it loses nothing and says nothing.
	halvorengraphe --colors 16 convert "$SOURCE_DIR/samples/wheel.mag" mag16.mag 2> said.txt
	grep -q "^halvorengraphe: .*/wheel.mag: 256 colours reduced to 1[0-6]$" said.txt \
		|| fail "MAG of 256 colours to 16: $(cat said.txt)"
	expect_same_pixels wheel16.mag mag16.mag
	halvorengraphe --colors 256 convert "$SOURCE_DIR/samples/wheel.mag" mag256.mag 2> said.txt
	[ ! -s said.txt ] || fail "MAG of 256 colours at 256: $(cat said.txt)"
	cmp -s mag256.mag "$SOURCE_DIR/samples/wheel.mag" || fail "MAG of 256 colours at 256 is not copied"
}

# A file of a machine of 4 bits a channel that stores level N as
# N << 4 | 0xF keeps its 16 colours on those levels: each becomes the
# level the machine shows, its top 4 bits, none merges with another.
case_machine_levels() {
	need_corpus
	command -v convert > /dev/null || skip "no ImageMagick"
	local file=$CORPUS_DIR/mag/lsp_title.mag
	halvorengraphe convert --channel-bits 4 "$file" levels.mag 2> said.txt
	[ ! -s said.txt ] || fail "lsp_title.mag on 4 bits a channel: $(cat said.txt)"
	halvorengraphe convert "$file" title.png
	halvorengraphe convert levels.mag levels.png
	[ "$(unique_colours title.png)" = 16 ] && [ "$(unique_colours levels.png)" = 16 ] \
		|| fail "lsp_title.mag on 4 bits: $(unique_colours levels.png) colours"
	convert title.png -channel RGB -fx 'floor((u * 255 + 0.5) / 16) * 17 / 255' -depth 8 expected.png
	expect_same_pixels levels.mag expected.png
}


# Runs a command line in a mount namespace of its own, with ./full a
# file system of 96 KiB already filled; tells the state of ./full
# afterwards in out/full-old.png (its old.png) and out/full-list (its
# names), as the mount goes with the namespace.
in_small_tmpfs() {
	unshare -m bash -c '
		mount -t tmpfs -o size=96k tmpfs full || exit 99
		echo "an older picture" > full/old.png
		head -c 200k /dev/zero > full/filler 2> /dev/null
		status=0
		eval "$1" || status=$?
		cp full/old.png out/full-old.png
		ls -A full > out/full-list
		exit $status' in_small_tmpfs "$1"
}

# Outputs that cannot be written whole, and an output that is the input:
# the command fails with the system's reason, the old file stays as it
# was and no temporary file is left, whether the file is replaced
# (convert) or filled where it stands (thumbnail). The size limit and a
# pipe whose reader has gone fail the write, never end the program.
case_output_faults() {
	local mag=$SOURCE_DIR/samples/landscape.mki
	local mounts=yes
	unshare -m true 2> /dev/null || mounts=""
	local label command reason
	while IFS='|' read -r label command reason; do
		if [[ $command == in_small_tmpfs* ]] && [ -z "$mounts" ]; then
			echo "row skipped: $label (no file system can be mounted here)"
			continue
		fi
		rm -rf out full && mkdir out full
		echo "an older picture" > out/old.png
		cp "$mag" out/x.mki
		local status=0
		(
			export -f halvorengraphe
			eval "$command"
		) > row.txt 2>&1 || status=$?
		[ "$status" -eq 1 ] || fail "$label: exit status $status: $(cat row.txt)"
		grep -q "$reason" row.txt || fail "$label: $(cat row.txt)"
		[ "$(cat out/old.png)" = "an older picture" ] || fail "$label: the old file was damaged"
		if [ -e out/full-old.png ]; then
			[ "$(cat out/full-old.png)" = "an older picture" ] || fail "$label: the old file was damaged"
			! grep -q '^\.halvorengraphe-' out/full-list || fail "$label: temporary file left"
		fi
		cmp -s "$mag" out/x.mki || fail "$label: the input was changed"
		expect_no_temporaries out
	done <<-ROWS
	thumbnail on a full disk|in_small_tmpfs 'halvorengraphe thumbnail --size 400 out/x.mki full/old.png'|cannot write full/old.png: no space left on device
	thumbnail beyond the size limit|ulimit -f 1; halvorengraphe thumbnail --size 400 out/x.mki out/old.png|cannot write out/old.png: file too large
	thumbnail into its input|halvorengraphe thumbnail out/x.mki out/x.mki|the output out/x.mki is the input itself
	convert on a full disk|in_small_tmpfs 'halvorengraphe convert out/x.mki full/old.png'|no space left on device
	convert beyond the size limit|ulimit -f 4; halvorengraphe convert out/x.mki out/old.png|file too large
	batch beyond the size limit|ulimit -f 4; halvorengraphe convert -o out out/x.mki $SOURCE_DIR/samples/wheel.mag|out/x.mki: cannot write: file too large
	ROWS

	# A batch whose messages go into a pipe that nobody reads any more
	# converts every file and leaves no temporary file.
	mkdir -p many
	local i
	for i in $(seq 12); do cp "$SOURCE_DIR/samples/wheel.mag" "many/w$i.mag"; done
	rm -rf pp
	status=0
	halvorengraphe convert -v -o pp -j 4 many/*.mag 2>&1 | true || status=${PIPESTATUS[0]}
	[ "$status" -eq 1 ] || fail "a batch into a closed pipe: exit status $status"
	[ "$(find pp -name '*.png' | wc -l)" -eq 12 ] || fail "a batch into a closed pipe: $(ls pp)"
	expect_no_temporaries pp
}

# Runs the command as the user of that number, who has no name here.
as_user() {
	local user=$1; shift
	setpriv --reuid "$user" --regid "$user" --clear-groups "$@"
}

# An output's links are followed as the system follows them where it
# protects links: in a folder anyone may write and only owners delete
# from, a link is followed only by its owner or when it is the folder's
# owner's. A replaced file keeps its owner and group where the caller may
# give them. Other users are numbers without names, run with setpriv.
case_links_and_owners() {
	[ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null || skip "needs root and setpriv"
	local mag=$SOURCE_DIR/samples/floor.mag planter=$((40000 + $$ % 20000))
	local victim=$((planter + 1))
	halvorengraphe convert "$mag" expected.png
	chmod 755 "$work"
	local label mode folderOwner linkOwner runner owner followed
	while read -r label mode folderOwner linkOwner runner owner followed; do
		rm -rf pub home && mkdir pub home
		chown "$folderOwner" pub
		chmod "$mode" pub
		chmod 777 home
		echo precious > home/precious
		chown "$owner:$owner" home/precious
		chmod 666 home/precious
		ln -s "$work/home/precious" pub/x.png
		chown -h "$linkOwner" pub/x.png
		local status=0
		if [ "$runner" = 0 ]; then
			halvorengraphe convert "$mag" pub/x.png 2> row.txt || status=$?
		else
			as_user "$runner" "$TRANSLATE" convert "$mag" pub/x.png 2> row.txt || status=$?
		fi
		if [ "$followed" = yes ]; then
			[ "$status" -eq 0 ] || fail "$label: exit status $status: $(cat row.txt)"
			cmp -s expected.png home/precious || fail "$label: the link was not followed"
			[ "$(stat -c %u:%g home/precious)" = "$owner:$owner" ] \
				|| fail "$label: the target became $(stat -c %u:%g home/precious)'s"
		else
			[ "$status" -eq 1 ] || fail "$label: exit status $status"
			grep -q "cannot create pub/x.png: permission denied" row.txt || fail "$label: $(cat row.txt)"
			[ "$(cat home/precious)" = precious ] || fail "$label: the target was replaced"
		fi
		[ -L pub/x.png ] || fail "$label: the link was replaced"
		expect_no_temporaries pub
		expect_no_temporaries home
	done <<-ROWS
	another's_link_in_a_sticky_folder 1777 0 $planter 0 $victim no
	another's_link_in_a_plain_folder 0755 0 $planter 0 $victim yes
	the_folder_owner's_link 1777 0 0 0 $victim yes
	a_link_of_the_folder's_owner 1777 $planter $planter 0 $victim yes
	one's_own_link 1777 0 $planter $planter $planter yes
	ROWS
}

# Text from files and file names reaches the terminal with its control
# characters escaped: a comment or a name that would clear the screen and
# retitle the window is shown as \x1B... in identify's lines, in -v and
# in the messages; JSON escapes them its own way.
case_terminal_escapes() {
	local sample=$SOURCE_DIR/samples/floor.mag
	local trap=$'\e[2J\e]0;owned\a'
	{ head -c 31 "$sample"; printf '%s' "$trap"; tail -c +32 "$sample"; } > "comment.mag"
	cp "$sample" "name$trap.mag"
	printf 'not a picture' > "broken$trap.mag"
	local command
	while read -r command; do
		local status=0
		eval "halvorengraphe $command" > said.txt 2>&1 || status=$?
		[ "$status" -le 1 ] || fail "$command: exit status $status"
		! grep -q $'[\e\a]' said.txt || fail "$command: a control character reached the terminal"
		grep -qF '\x1B[2J\x1B]0;owned\x07' said.txt || fail "$command: $(cat -v said.txt)"
	done <<-'COMMANDS'
	identify -v comment.mag
	identify name*.mag
	identify -v name*.mag
	identify broken*.mag
	convert broken*.mag out.png
	convert -o out -v name*.mag broken*.mag
	COMMANDS
	halvorengraphe identify --json comment.mag | python -c '
import json, sys
assert "\x1b[2J" in json.loads(sys.stdin.read())["comment"]'
}

"case_$1"
