#!/usr/bin/env bash
# netpbm pipes: halvorengraphe writes PPM and PAM that the netpbm programs take
# and reads what they write, every kind, from files and standard input.
# Usage: netpbm.sh CASE. Exits 77 without the netpbm programs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/command_test.sh"

for program in pnmscale pnmtopng pngtopnm ppmtoppm pamdepth pnmtoplainpnm ppmtopgm pamthreshold \
		pamtopnm pamtopam pngtopam pamfile; do
	command -v "$program" > /dev/null || skip "no $program"
done

pictures() {
	ls "$SOURCE_DIR"/samples/*.mag "$SOURCE_DIR"/samples/*.mki
	if [ -d "$CORPUS_DIR/mag" ]; then
		ls "$CORPUS_DIR/mag/pctv_sasa4.mag" "$CORPUS_DIR/made/wizard_256.mag"
	fi
}

case_pipes() {
	local picture
	for picture in $(pictures); do
		# The way of the Unix tools, as written for people.
		halvorengraphe convert "$picture" --type ppm - | pnmscale 2 | pnmtopng > big.png
		halvorengraphe convert "$picture" small.bits
		local size big
		size=$(halvorengraphe identify small.bits | sed 's/.*, //')
		big=$(halvorengraphe identify big.png | sed 's/.*, //')
		local width=${size%%x*} height=${size#*x}
		[ "$big" = "$((2 * width))x$((2 * ${height%%[+-]*}))" ] || fail "$picture scaled to $big"

		# Our PPM is byte for byte what netpbm makes of our PNG; our PAM
		# holds the same pixels.
		halvorengraphe convert "$picture" picture.png
		halvorengraphe convert "$picture" --type ppm - > ours.ppm
		pngtopnm picture.png > theirs.ppm
		cmp -s ours.ppm theirs.ppm || fail "PPM of $picture differs from pngtopnm's"
		halvorengraphe convert "$picture" ours.pam
		pamfile ours.pam | grep -q "RGB" || fail "PAM of $picture: $(pamfile ours.pam)"
		pamtopnm < ours.pam | cmp -s - theirs.ppm || fail "PAM of $picture holds other pixels"

		# And back from standard input, into MAG and PNG.
		pngtopnm picture.png | halvorengraphe convert - back.mag
		expect_same_pixels "$picture" back.mag
		pngtopam -alphapam picture.png | halvorengraphe convert --type png - - > back.png
		expect_same_pixels "$picture" back.png
	done
	# .pnm names a PPM.
	halvorengraphe convert "$SOURCE_DIR/samples/wheel.mag" wheel.pnm
	[ "$(head -c 2 wheel.pnm)" = P6 ] || fail ".pnm is not written as PPM"
}

# Every kind netpbm writes is read as netpbm reads it: each file and the
# PPM of maxval 255 that netpbm itself makes of it give the same pixels.
case_formats_from_netpbm() {
	halvorengraphe convert "$SOURCE_DIR/samples/wheel.mag" wheel.png
	pngtopnm wheel.png > colour.ppm
	ppmtopgm < colour.ppm > grey.pgm
	pamthreshold < grey.pgm 2> /dev/null | pamtopnm > black.pbm
	# NAME|how netpbm makes it
	local table=(
		"p6.ppm|cat colour.ppm"
		"p3.ppm|pnmtoplainpnm < colour.ppm"
		"p6-16bit.ppm|pamdepth 65535 < colour.ppm"
		"p3-16bit.ppm|pamdepth 65535 < colour.ppm | pnmtoplainpnm"
		"p6-maxval-7.ppm|pamdepth 7 < colour.ppm"
		"p5.pgm|cat grey.pgm"
		"p2.pgm|pnmtoplainpnm < grey.pgm"
		"p5-16bit.pgm|pamdepth 65535 < grey.pgm"
		"p4.pbm|cat black.pbm"
		"p1.pbm|pnmtoplainpnm < black.pbm"
		"rgb.pam|pamtopam < colour.ppm"
		"rgb-alpha.pam|pngtopam -alphapam wheel.png"
		"grey.pam|pamtopam < grey.pgm"
		"black.pam|pamtopam < black.pbm"
	)
	local row name make
	for row in "${table[@]}"; do
		IFS='|' read -r name make <<< "$row"
		bash -c "$make" > "$name"
		ppmtoppm < "$name" 2> /dev/null | pamdepth 255 > reference.ppm \
			|| pamtopnm < "$name" | ppmtoppm | pamdepth 255 > reference.ppm
		expect_same_pixels "$name" reference.ppm
		halvorengraphe convert - from-pipe.bits < "$name"
		halvorengraphe convert "$name" from-file.bits
		cmp -s from-pipe.bits from-file.bits || fail "$name from standard input"
	done
}

case_refusals() {
	halvorengraphe convert "$SOURCE_DIR/samples/floor.mag" floor.ppm
	# How the bad file is made|the reason. Behind each header come enough
	# bytes that identification reads no end, and the reason is the
	# header's.
	local table=(
		"head -c 1000 floor.ppm|the file ends early"
		"printf 'P6\n640 400\n255\n%64s' ''|the file ends early"
		"printf 'P3\n2 9\n255\n%64s' ''|the file ends early"
		"printf 'P2\n2 1\n15\n3 16%64s' ''|the image data is damaged"
		"printf 'P3\n2 1\n255\n1 2 3 4 x%64s' ''|the image data is damaged"
		"printf 'P6\n1 1\n0\n%64s' ''|the header is malformed"
		"printf 'P6\n1 1\n65536\n%64s' ''|the header is malformed"
		"printf 'P6\n0 1\n255\n%64s' ''|the header is malformed"
		"printf 'P6\n1048577 1\n255\n%64s' ''|the header is malformed"
		"printf 'P6\n99999999999 1\n255\n%64s' ''|the header is malformed"
		"printf 'P6 1 1 255x%64s' ''|the header is malformed"
		"printf 'P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n%64s' ''|the header is malformed"
		"printf 'P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n%64s' ''|the header is malformed"
		"printf 'P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\n'|the file ends early"
		"printf 'P8\n1 1\n255\n%64s' ''|not a MAKI, MAG, PNG or netpbm image"
	)
	local row make reason
	for row in "${table[@]}"; do
		IFS='|' read -r make reason <<< "$row"
		bash -c "$make" > bad.pnm
		expect_status 1 halvorengraphe convert bad.pnm out.png 2> errors.txt
		grep -qxF "halvorengraphe: bad.pnm: $reason" errors.txt \
			|| fail "$make: $(cat errors.txt), not $reason"
		[ ! -e out.png ] || fail "output left behind by $make"
	done
	# The header claims 640 x 400 pixels; only its first rows are there.
	head -c 1000 floor.ppm | expect_status 1 halvorengraphe convert - out.mag 2> /dev/null
	[ ! -e out.mag ] || fail "output left behind by a short pipe"
}

"case_$1"
