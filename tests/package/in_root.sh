#!/usr/bin/env bash
# Run inside a Debian root where the packages are installed and nothing
# else of ours is, by a fresh login environment: no variable of ours, only
# HOME, PATH and LANG. Each check names what it found wrong.
#     in_root.sh read|save_as|thumbnails|magic|removed FOLDER
# FOLDER holds the checks' helpers and pictures/, every corpus file and
# sample without its extension.
set -euo pipefail
check=$1
folder=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# gdk-pixbuf's and tumbler's places, under the machine's library folder.
loaders_cache=$(echo /usr/lib/*/gdk-pixbuf-2.0/2.10.0/loaders.cache)
tumblerd=$(echo /usr/lib/*/tumbler-1/tumblerd)
export PYTHONDONTWRITEBYTECODE=1

case $check in
read)
	for format in mag maki; do
		grep -q "libpixbufloader-$format.so" "$loaders_cache" || fail "gdk-pixbuf's cache has no $format loader"
	done
	# Each picture beside the bitmap stream the installed command makes of
	# it and what it tells of its record; then gdk-pixbuf, Qt 5 and Qt 6
	# read every one by content.
	for picture in "$folder"/pictures/*; do
		[[ $(basename "$picture") == *.* ]] && continue
		halvorengraphe convert -q "$picture" "$picture.bits" \
			&& halvorengraphe identify --json "$picture" > "$picture.json" \
			|| fail "the installed command does not read $(basename "$picture")"
	done
	python3 "$folder/read_through_toolkit.py" gdk-pixbuf "$folder/pictures"
	QT_QPA_PLATFORM=offscreen python3 "$folder/read_through_toolkit.py" qt5 "$folder/pictures"
	QT_QPA_PLATFORM=offscreen python3 "$folder/read_through_toolkit.py" qt6 "$folder/pictures"
	;;
save_as)
	# An unchanged MAKI picture saved as .mag through gdk-pixbuf, as an
	# image viewer's "Save As" does: the format of the name is not the
	# picture's, so a MAG file is written.
	python3 - "$folder/pictures/landscape_mki" "$folder/landscape.mag" <<-'PYTHON'
		import sys
		import gi
		gi.require_version("GdkPixbuf", "2.0")
		from gi.repository import GdkPixbuf
		source, target = sys.argv[1:]
		info, _, _ = GdkPixbuf.Pixbuf.get_file_info(source)
		name = next(format.get_name() for format in GdkPixbuf.Pixbuf.get_formats()
		            if "mag" in format.get_extensions() and format.is_writable())
		if info.get_name() == name:
		    sys.exit(f"a MAKI file is read as the format {name} that .mag files are written as")
		GdkPixbuf.Pixbuf.new_from_file(source).savev(target, name, [], [])
	PYTHON
	[ "$(head -c 8 "$folder/landscape.mag")" = "MAKI02  " ] || fail "the MAKI picture saved as .mag is no MAG file"
	halvorengraphe convert -q "$folder/landscape.mag" "$folder/saved.bits"
	cmp -s "$folder/saved.bits" "$folder/pictures/landscape_mki.bits" \
		|| fail "the MAG file saved of the MAKI picture holds another picture"
	echo "save as: a MAKI picture saved as .mag is a MAG file of the same picture"
	;;
thumbnails)
	mkdir -p "$folder/thumbnailed"
	cp "$folder/pictures/floor_mag" "$folder/thumbnailed/picture.mag"
	cp "$folder/pictures/landscape_mki" "$folder/thumbnailed/picture.mki"
	dbus-run-session -- bash "$folder/tumbler_session.sh" \
		"$tumblerd" "$folder/thumbnailed" \
		|| fail "tumbler made no thumbnails"
	count=$(find "$HOME/.cache/thumbnails/normal" -name '*.png' | wc -l)
	[ "$count" -eq 2 ] || fail "tumbler made $count thumbnails, not 2"
	echo "thumbnails: tumbler made both"
	;;
magic)
	# The README's line, then file(1) names both types.
	cat /usr/share/halvorengraphe/magic >> /etc/magic
	for file in floor_mag:image/mag landscape_mki:image/maki mosaic_mki:image/maki; do
		seen=$(file -b --mime-type "$folder/pictures/${file%%:*}")
		[ "$seen" = "${file#*:}" ] || fail "file calls ${file%%:*} $seen, not ${file#*:}"
	done
	echo "magic: file(1) gives both MIME types"
	;;
removed)
	! grep -qE 'libpixbufloader-(mag|maki)\.so|halvorengraphe' "$loaders_cache" || fail "a loader of ours is left in $loaders_cache"
	for type in image/mag image/maki; do
		! grep -qx "$type" /usr/share/mime/types || fail "the MIME database still knows $type"
		[ ! -e "/usr/share/mime/$type.xml" ] || fail "/usr/share/mime/$type.xml is left"
	done
	echo "removed: no loader of ours in gdk-pixbuf's cache, no MIME type of ours"
	;;
*)
	fail "no check $check"
	;;
esac
