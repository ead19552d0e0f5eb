#!/usr/bin/env bash
# The loaders as a desktop has them after an install into a fresh prefix:
# the gdk-pixbuf loaders through a loaders cache of that prefix, the Qt
# plugins through QT_PLUGIN_PATH, the file types through the prefix's MIME
# database, which the install itself brings up to date.
#     installed_loaders_test.sh per_user_types|gdk_pixbuf|qt5|qt6|eog
# per_user_types: an install under ~/.local, and a new login (nothing but
# HOME and PATH) knows both file types by content. gdk_pixbuf, qt5, qt6:
# every corpus file and sample, without its extension, read by a program
# of the toolkit (Python with the toolkit's bindings), pixel for pixel as
# the add-on decodes it, with the user name and comment it records. eog: the GNOME image viewer on a display of its
# own, in a D-Bus session of its own, shows a MAG file; the screenshot
# must hold the picture, and is kept among the test artefacts; when the
# viewer is ended nothing of the session runs on or stays mounted.
# Environment: TRANSLATE, BUILD_DIR, SOURCE_DIR, CORPUS_DIR, ARTEFACTS;
# PIXBUF_LOADERS_RELATIVE (the loaders folder from the prefix),
# PIXBUF_QUERY_LOADERS and PIXBUF_MODULEDIR when the gdk-pixbuf loaders
# are built, QT5_PLUGINS_RELATIVE and QT6_PLUGINS_RELATIVE (the plugin
# folders from the prefix) for the Qt plugins that are; PRELOAD, what
# programs of the system need in front of an instrumented loader.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/command_test.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$1
# The checks import a module of this folder; nothing is written beside it.
export PYTHONDONTWRITEBYTECODE=1

# The programs started in the background end with the case, and so do the
# processes of the sessions started.
pids=()
sessions=()
end_started() {
	local pid
	for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
	for pid in "${sessions[@]}"; do kill -- "-$pid" 2> /dev/null || true; done
}
trap 'end_started; rm -rf "$work"' EXIT

need_pixbuf_loader() {
	[ -n "${PIXBUF_QUERY_LOADERS:-}" ] || skip "the gdk-pixbuf loaders are not built (HG_GDK_PIXBUF_LOADER)"
}

python -c "import PIL" 2> /dev/null || skip "no PIL for Debian's Python"
export HOME=$work/home
mkdir -p "$HOME"
# The user's own prefix, as the README installs into it.
prefix=$HOME/.local
cmake --install "$BUILD_DIR" --prefix "$prefix" > /dev/null
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

# The prefix's loaders cache: the system's loaders and the installed ones.
pixbuf_cache() {
	local modules=("$prefix/$PIXBUF_LOADERS_RELATIVE"/libpixbufloader-{mag,maki}.so) module
	for module in "${modules[@]}"; do
		[ -f "$module" ] || fail "no $(basename "$module") in $PIXBUF_LOADERS_RELATIVE"
	done
	# shellcheck disable=SC2086
	env $PRELOAD "$PIXBUF_QUERY_LOADERS" "$PIXBUF_MODULEDIR"/*.so "${modules[@]}" > "$prefix/loaders.cache"
	export GDK_PIXBUF_MODULE_FILE=$prefix/loaders.cache
}

# Every picture without its extension, beside the add-on's bitmap stream
# and its record.
pictures_without_extensions() {
	mkdir -p plain
	local file name
	for file in "$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag "$CORPUS_DIR"/made/*.mki \
		"$SOURCE_DIR"/samples/*.mag "$SOURCE_DIR"/samples/*.mki; do
		[ -f "$file" ] || continue
		name=$(basename "$file" | tr . _)
		cp "$file" "plain/$name"
		halvorengraphe convert "$file" "plain/$name.bits"
		halvorengraphe identify --json "$file" > "plain/$name.json"
	done
}

case_gdk_pixbuf() {
	need_pixbuf_loader
	python -c "import gi; gi.require_version('GdkPixbuf', '2.0')" 2> /dev/null \
		|| skip "no GdkPixbuf bindings for Debian's Python"
	pixbuf_cache
	pictures_without_extensions
	# shellcheck disable=SC2086
	env $PRELOAD /usr/bin/python3 "$here/read_through_toolkit.py" gdk-pixbuf plain \
		|| fail "gdk-pixbuf did not read every picture exactly"
}

case_per_user_types() {
	command -v gio > /dev/null || skip "no gio"
	cp "$SOURCE_DIR/samples/floor.mag" floor
	cp "$SOURCE_DIR/samples/landscape.mki" maki
	local file want seen
	for file in floor:image/mag maki:image/maki; do
		want=${file#*:} file=${file%%:*}
		seen=$(env -i HOME="$HOME" PATH=/usr/bin:/bin gio info -a standard::content-type "$file" \
			| sed -n 's/^ *standard::content-type: //p')
		[ "$seen" = "$want" ] || fail "a new login sees $file as '$seen', not $want"
	done
}

# A Qt plugin read through by the PyQt of its Qt version.
qt_case() {
	local version=$1 relative
	relative=$(eval echo "\${QT${version}_PLUGINS_RELATIVE:-}")
	[ -n "$relative" ] || skip "the Qt $version plugin is not built"
	python -c "import PyQt$version.QtGui" 2> /dev/null || skip "no PyQt$version for Debian's Python"
	[ -f "$prefix/$relative/imageformats/libhalvorengraphe-mag.so" ] \
		|| fail "no Qt $version plugin under $relative/imageformats"
	pictures_without_extensions
	# shellcheck disable=SC2086
	QT_PLUGIN_PATH=$prefix/$relative QT_QPA_PLATFORM=offscreen \
		env $PRELOAD /usr/bin/python3 "$here/read_through_toolkit.py" "qt$version" plain \
		|| fail "Qt $version did not read every picture exactly"
}

case_qt5() { qt_case 5; }
case_qt6() { qt_case 6; }

case_eog() {
	need_pixbuf_loader
	# The viewer shows no window with the sanitizer's runtime put in front
	# of it; the plain build runs this case.
	[ -z "${PRELOAD:-}" ] || skip "eog cannot load an instrumented loader"
	for tool in eog Xvfb import dbus-run-session; do
		command -v "$tool" > /dev/null || skip "no $tool"
	done
	pixbuf_cache
	# Four flat quarters, written as MAG by the add-on.
	python "$here/four_quarters.py" quarters.png
	halvorengraphe convert quarters.png quarters.mag

	# The server picks a free display and reports it once it takes
	# connections; on a loaded machine that may take a while.
	Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> display 2> xvfb.log &
	local server=$!
	pids+=("$server")
	for _ in $(seq 600); do
		[ -s display ] && break
		kill -0 "$server" 2> /dev/null || fail "Xvfb ended before it took connections: $(cat xvfb.log)"
		sleep 0.1
	done
	[ -s display ] || fail "Xvfb did not start within a minute: $(cat xvfb.log)"
	export DISPLAY=":$(cat display)" GSETTINGS_BACKEND=memory

	# A session bus of the case's own that starts no service: a desktop's
	# portals (the document portal mounts a folder of its own) and other
	# services of the machine stay out, and the bus ends with the viewer.
	# The viewer runs as a session of processes of its own, so that
	# whatever it started can be found afterwards.
	cat > session.conf <<-EOF
		<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
		 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
		<busconfig>
		  <type>session</type>
		  <listen>unix:dir=$work</listen>
		  <auth>EXTERNAL</auth>
		  <policy context="default">
		    <allow send_destination="*" eavesdrop="true"/>
		    <allow eavesdrop="true"/>
		    <allow own="*"/>
		  </policy>
		</busconfig>
	EOF
	export XDG_RUNTIME_DIR=$work/runtime
	mkdir -m 700 "$XDG_RUNTIME_DIR"
	setsid dbus-run-session --config-file=session.conf -- eog quarters.mag > eog.log 2>&1 &
	local viewer=$!
	sessions+=("$viewer")
	local found=""
	for _ in $(seq 60); do
		sleep 0.5
		import -window root screen.png 2> /dev/null || continue
		if python "$here/find_on_screen.py" screen.png quarters.png > found.txt 2>&1; then
			found=yes
			break
		fi
	done
	cp screen.png "$ARTEFACTS/eog_mag.png" 2> /dev/null || true
	[ -n "$found" ] || fail "eog does not show the picture: $(cat found.txt; cat eog.log)"
	cat found.txt

	# Ending the viewer ends its bus, and with it the session.
	local eog
	eog=$(pgrep -s "$viewer" -x eog) || fail "eog did not run in its own session"
	kill $eog
	for _ in $(seq 100); do
		pgrep -s "$viewer" > /dev/null || break
		sleep 0.1
	done
	local left
	left=$(ps -o pid=,args= -s "$viewer" || true)
	[ -z "$left" ] || fail "still running after eog ended: $left"
	left=$(findmnt -rn -o TARGET | grep -F "$work" || true)
	[ -z "$left" ] || fail "still mounted after eog ended: $left"
}

"case_$case_name"
