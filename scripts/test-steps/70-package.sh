#!/usr/bin/env bash
# The Debian packages as a user gets them: built from the tree
# (scripts/build-deb.sh, lintian finding no error), installed with apt into
# a fresh Debian root that holds Debian's packages and nothing else of
# ours, and tried there from a fresh login environment (env -i): every
# corpus file and sample read by content, exactly, through gdk-pixbuf,
# Qt 5 and Qt 6 by Debian's Python; an unchanged MAKI picture saved as
# .mag through gdk-pixbuf; tumbler's thumbnails; file(1) with the magic
# entries; the image viewer showing a MAG file on a display of its own,
# and the settings application its window.
# Then the packages are purged, which must leave no loader of ours in
# gdk-pixbuf's cache and no MIME type of ours. The root holds only what
# these checks need, and everything lies in build/package.
#     70-package.sh              all of it
#     70-package.sh viewer ROOT  (the hook that shows the picture and
#                                the settings)
set -euo pipefail
root=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$root/build/package
payload=/tmp/halvorengraphe-checks
# The checks run as a new login would, with nothing of ours in the
# environment.
login=(env -i HOME=/root PATH=/usr/bin:/bin LANG=C.UTF-8)

# The image viewer of the root on an X display of this machine (the
# root shares the machine's abstract X sockets), in a D-Bus session of its
# own; the screenshot must hold the picture.
show_in_viewer() {
	local system=$1
	Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
	local server=$!
	for _ in $(seq 600); do
		[ -s "$work/display" ] && break
		sleep 0.1
	done
	[ -s "$work/display" ] || { kill "$server"; echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; return 1; }
	local display=":$(cat "$work/display")"
	chroot "$system" "${login[@]}" DISPLAY="$display" GSETTINGS_BACKEND=memory \
		setsid dbus-run-session -- eog "$payload/quarters.mag" > "$work/eog.log" 2>&1 &
	local viewer=$! found=""
	for _ in $(seq 60); do
		sleep 0.5
		DISPLAY=$display import -window root "$work/screen.png" 2> /dev/null || continue
		if /usr/bin/python3 "$root/tests/desktop/find_on_screen.py" "$work/screen.png" \
			"$work/quarters.png" > "$work/found.txt" 2>&1; then
			found=yes
			break
		fi
	done
	kill -- "-$viewer" 2> /dev/null || true
	wait "$viewer" 2> /dev/null || true

	# The settings application, as its desktop entry starts it: by its
	# name on PATH.
	local entry=$system/usr/share/applications/halvorengraphe-settings.desktop shown=""
	chroot "$system" "${login[@]}" DISPLAY="$display" \
		sh -c "exec $(sed -n 's/^Exec=//p' "$entry")" > "$work/settings.log" 2>&1 &
	local settings=$!
	for _ in $(seq 100); do
		DISPLAY=$display xdotool search --name "MAKI Settings" > /dev/null 2>&1 && { shown=yes; break; }
		kill -0 "$settings" 2> /dev/null || break
		sleep 0.1
	done
	kill "$settings" 2> /dev/null || true
	wait "$settings" 2> /dev/null || true
	kill "$server"
	wait "$server" 2> /dev/null || true
	[ -n "$found" ] || { echo "FAIL: eog does not show the MAG file: $(cat "$work/found.txt" "$work/eog.log")"; return 1; }
	echo "viewer: eog shows the MAG file ($(cat "$work/found.txt"))"
	desktop-file-validate "$entry" || { echo "FAIL: the settings' desktop entry is not valid"; return 1; }
	[ -n "$shown" ] || { echo "FAIL: the settings application shows no window: $(cat "$work/settings.log")"; return 1; }
	echo "settings: its desktop entry starts the settings application, which shows its window"
}

if [ "${1:-}" = viewer ]; then
	show_in_viewer "$2"
	exit
fi

if [ "$(id -u)" -ne 0 ]; then
	echo "skipped: making a Debian root and changing into it needs root"
	exit 0
fi
command -v mmdebstrap > /dev/null || { echo "FAIL: no mmdebstrap (scripts/setup.sh --test)" >&2; exit 1; }

"$root/scripts/build-deb.sh"
# A run killed inside mmdebstrap may have left the root's /dev and /sys
# mounted: those are the machine's own, and never removed with it.
rm -rf --one-file-system "$work"
mkdir -p "$work/halvorengraphe-checks/pictures"
cp "$root"/build/deb/*.deb "$work/halvorengraphe-checks/"
cp "$root/tests/package/in_root.sh" "$root"/tests/desktop/{read_through_toolkit.py,bitmap_stream.py,tumbler_session.sh,tumbler_request.py} \
	"$work/halvorengraphe-checks/"
corpus=${HG_CORPUS_DIR:-$root/../shared/corpus}
for file in "$corpus"/mag/*.mag "$corpus"/made/*.mag "$corpus"/made/*.mki \
	"$root"/samples/*.mag "$root"/samples/*.mki; do
	[ -f "$file" ] || continue
	cp "$file" "$work/halvorengraphe-checks/pictures/$(basename "$file" | tr . _)"
done
if [ -n "${CI:-}" ] && [ ! -d "$corpus/mag" ]; then
	echo "FAIL: no collection at $corpus, which CI requires" >&2
	exit 1
fi
# Four flat quarters for the viewer, written as MAG by the built command.
/usr/bin/python3 "$root/tests/desktop/four_quarters.py" "$work/quarters.png"
"$root/build/deb/source/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/halvorengraphe" \
	convert -q "$work/quarters.png" "$work/halvorengraphe-checks/quarters.mag"

# What the checks need of Debian beside what the packages pull in.
needed=python3-gi,gir1.2-gdkpixbuf-2.0,python3-pyqt5,python3-pyqt6,eog,tumbler,dbus,libglib2.0-bin,shared-mime-info,file
in_root() { echo "chroot \"\$1\" ${login[*]} bash $payload/in_root.sh $1 $payload"; }
TMPDIR=$work mmdebstrap --variant=apt --mode=root --format=directory --quiet \
	--include="$needed" \
	--customize-hook="copy-in $work/halvorengraphe-checks /tmp" \
	--customize-hook="chroot \"\$1\" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $payload/*.deb' > /dev/null" \
	--customize-hook="$(in_root read)" \
	--customize-hook="$(in_root save_as)" \
	--customize-hook="$(in_root thumbnails)" \
	--customize-hook="$(in_root magic)" \
	--customize-hook="ROOT=$root bash $0 viewer \"\$1\"" \
	--customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq halvorengraphe > /dev/null" \
	--customize-hook="$(in_root removed)" \
	bookworm "$work/root" \
	"deb http://deb.debian.org/debian bookworm main" \
	"deb http://deb.debian.org/debian bookworm-updates main" \
	"deb http://deb.debian.org/debian-security bookworm-security main"
rm -rf --one-file-system "$work/root"
echo "package: installed, used and removed in a fresh Debian root"
