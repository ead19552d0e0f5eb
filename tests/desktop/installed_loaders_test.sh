#!/usr/bin/env bash
# The loaders as a desktop has them after an install into a fresh prefix:
# the gdk-pixbuf loader through a loaders cache of that prefix, the Qt
# plugin through QT_PLUGIN_PATH, the file types through the prefix's MIME
# database, as the README tells.
#     installed_loaders_test.sh gdk_pixbuf|qt|eog
# gdk_pixbuf, qt: every corpus file and sample, without its extension, read
# by a program of the toolkit (Python with the toolkit's bindings), pixel
# for pixel as the add-on decodes it. eog: the GNOME image viewer on a
# display of its own shows a MAG file; the screenshot must hold the
# picture, and is kept among the test artefacts.
# Environment: TRANSLATE, BUILD_DIR, SOURCE_DIR, CORPUS_DIR, ARTEFACTS;
# PIXBUF_LOADERS_RELATIVE (the loaders folder from the prefix),
# PIXBUF_QUERY_LOADERS and PIXBUF_MODULEDIR when the gdk-pixbuf loader is
# built, QT_PLUGINS_RELATIVE (the plugin folder from the prefix) when the
# Qt plugin is; PRELOAD, what programs of the system need in front of an
# instrumented loader.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/command_test.sh"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$1
# The checks import a module of this folder; nothing is written beside it.
export PYTHONDONTWRITEBYTECODE=1

# The programs started in the background end with the case.
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done; rm -rf "$work"' EXIT

need_pixbuf_loader() {
	[ -n "${PIXBUF_QUERY_LOADERS:-}" ] || skip "the gdk-pixbuf loader is not built (HG_GDK_PIXBUF_LOADER)"
}

python -c "import PIL" 2> /dev/null || skip "no PIL for Debian's Python"
prefix=$work/prefix
cmake --install "$BUILD_DIR" --prefix "$prefix" > /dev/null
update-mime-database "$prefix/share/mime" 2> /dev/null
export XDG_DATA_DIRS=$prefix/share:/usr/share
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"

# The prefix's loaders cache: the system's loaders and the installed one.
pixbuf_cache() {
	local module=$prefix/$PIXBUF_LOADERS_RELATIVE/libpixbufloader-mag.so
	[ -f "$module" ] || fail "no gdk-pixbuf loader in $PIXBUF_LOADERS_RELATIVE"
	# shellcheck disable=SC2086
	env $PRELOAD "$PIXBUF_QUERY_LOADERS" "$PIXBUF_MODULEDIR"/*.so "$module" > "$prefix/loaders.cache"
	export GDK_PIXBUF_MODULE_FILE=$prefix/loaders.cache
}

# Every picture without its extension, beside the add-on's bitmap stream.
pictures_without_extensions() {
	mkdir -p plain
	local file name
	for file in "$CORPUS_DIR"/mag/*.mag "$CORPUS_DIR"/made/*.mag "$CORPUS_DIR"/made/*.mki \
		"$SOURCE_DIR"/samples/*.mag "$SOURCE_DIR"/samples/*.mki; do
		[ -f "$file" ] || continue
		name=$(basename "$file" | tr . _)
		cp "$file" "plain/$name"
		halvorengraphe convert "$file" "plain/$name.bits"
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

case_qt() {
	[ -n "${QT_PLUGINS_RELATIVE:-}" ] || skip "the Qt plugin is not built (HG_QT_PLUGIN)"
	python -c "import PyQt5.QtGui" 2> /dev/null || skip "no PyQt5 for Debian's Python"
	[ -f "$prefix/$QT_PLUGINS_RELATIVE/imageformats/libhalvorengraphe-mag.so" ] \
		|| fail "no Qt plugin under $QT_PLUGINS_RELATIVE/imageformats"
	pictures_without_extensions
	# shellcheck disable=SC2086
	QT_PLUGIN_PATH=$prefix/$QT_PLUGINS_RELATIVE QT_QPA_PLATFORM=offscreen \
		env $PRELOAD /usr/bin/python3 "$here/read_through_toolkit.py" qt plain \
		|| fail "Qt did not read every picture exactly"
}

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
	python -c "
from PIL import Image
picture = Image.new('RGB', (160, 100))
colours = [(255, 0, 0), (0, 170, 0), (0, 0, 255), (255, 255, 0)]
picture.putdata([colours[2 * (y >= 50) + (x >= 80)] for y in range(100) for x in range(160)])
picture.save('quarters.png')"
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
	dbus-run-session -- eog quarters.mag > eog.log 2>&1 &
	pids+=($!)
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
}

"case_$case_name"
