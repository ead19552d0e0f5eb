#!/usr/bin/env bash
# Thumbnails as the desktops' thumbnail services make them, from an
# installed tree: its thumbnailer entry, MIME database and program.
#     thumbnail_services_test.sh tumbler|gnome_factory
# tumbler: the service itself in a D-Bus session of its own, asked over
# D-Bus for thumbnails of a MAG and a MAKI file. gnome_factory: the entry's
# command line run as GNOME's thumbnail factory runs it, into a file that
# does not exist yet (the factory's sandbox, which shows the thumbnailer
# only /usr, is not reproduced). Either way the thumbnail must show the
# picture, shrunk.
# Environment: TRANSLATE, BUILD_DIR, SOURCE_DIR, CORPUS_DIR.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/command_test.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$1
# The checks import a module of this folder; nothing is written beside it.
export PYTHONDONTWRITEBYTECODE=1

python -c "import PIL" 2>/dev/null || skip "no PIL for Debian's Python"
cmake --install "$BUILD_DIR" --prefix "$work/prefix" > /dev/null
update-mime-database "$work/prefix/share/mime" 2> /dev/null
entry=$work/prefix/share/thumbnailers/halvorengraphe.thumbnailer
[ -f "$entry" ] || fail "no thumbnailer entry installed"

# A MAG of 256 colours and a MAKI file, each with the bitmap stream a
# thumbnail is compared with.
mag=$CORPUS_DIR/made/wizard_256.mag
[ -f "$mag" ] || mag=$SOURCE_DIR/samples/wheel.mag
cp "$mag" picture.mag
cp "$SOURCE_DIR/samples/landscape.mki" picture.mki
for picture in picture.mag picture.mki; do
	halvorengraphe convert "$picture" "$picture.bits"
done

# Private folders, so that nothing of the machine's user is read or kept.
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/prefix/share:/usr/share
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

expect_thumbnail() {
	python "$here/compare_thumbnail.py" "$1" "$2" "$3" || fail "thumbnail $1 of $2"
}

case_gnome_factory() {
	local words
	for picture in picture.mag picture.mki; do
		mkdir -p "factory-$picture"
		local output=$work/factory-$picture/thumbnail.png
		# The factory splits the line into words itself and runs no shell.
		thumbnailer_command "$entry" 256 "$work/$picture" "$output" words
		"${words[@]}" || fail "the entry's command failed: ${words[*]}"
		expect_thumbnail "$output" "$picture.bits" 256
	done
}

case_tumbler() {
	local tumblerd
	tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -1)
	[ -n "$tumblerd" ] || skip "no tumblerd"
	for tool in dbus-run-session gdbus; do
		command -v "$tool" > /dev/null || skip "no $tool"
	done
	# The session bus ends with the script that runs in it.
	dbus-run-session -- bash "$here/tumbler_session.sh" "$tumblerd" "$work" \
		> session.log 2>&1 || fail "tumbler: $(cat session.log)"
	for picture in picture.mag picture.mki; do
		local hash
		hash=$(printf '%s' "file://$work/$picture" | md5sum | cut -d' ' -f1)
		expect_thumbnail "$XDG_CACHE_HOME/thumbnails/normal/$hash.png" "$picture.bits" 128
	done
}

"case_$case_name"
echo "$case_name: thumbnails of a MAG and a MAKI file show the pictures"
