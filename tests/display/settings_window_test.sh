#!/usr/bin/env bash
# Runs the settings application on a display of its own (Xvfb), finds its
# window, clicks two buttons and uses the keyboard as a user would, sees
# the buttons change on the screen, and closes the window the way a
# window manager does.
#     settings_window_test.sh <application> <close_window tool> <artefact dir>
set -euo pipefail
app=$1
close_window=$2
artefacts=$3

for tool in Xvfb xdotool xwininfo xprop import convert; do
	if ! command -v "$tool" >/dev/null; then
		echo "skipped: $tool is not installed"
		exit 77
	fi
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
reported=""
report() {
	reported=yes
	echo "FAILED: $*"
	[ -s "$work/stderr" ] && { echo "application said:"; cat "$work/stderr"; }
	[ -s "$work/xvfb.log" ] && { echo "Xvfb said:"; cat "$work/xvfb.log"; }
	return 0
}
# A tool that fails on its own ends the script (set -e): it is named, with
# what the application and the server said, rather than ending it silently.
cleanup() {
	local status=$? command=$BASH_COMMAND
	[ "$status" -eq 0 ] || [ -n "$reported" ] || report "\"$command\" ended with status $status"
	[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

fail() {
	report "$@"
	exit 1
}

# A display of our own; the server picks a free number and reports it
# once it takes connections. A loaded machine may take a while to get
# there, so the wait ends when the server does, or after a minute.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 600); do
	[ -s "$work/display" ] && break
	kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended before it took connections"
	sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start within a minute"
export DISPLAY=":$(cat "$work/display")"

# Starts the application and finds its one window.
start_app() {
	"$app" 2>"$work/stderr" &
	app_pid=$!
	window=$(timeout 30 xdotool search --sync --onlyvisible --name '^MAKI Settings$' | head -1) \
		|| fail "no window titled \"MAKI Settings\" appeared"
	local count
	count=$(xdotool search --onlyvisible --name '^MAKI Settings$' | wc -l)
	[ "$count" -eq 1 ] || fail "$count windows titled \"MAKI Settings\", expected one"
	[ "$(xdotool getwindowpid "$window")" = "$app_pid" ] || fail "the window belongs to another process"
}

# Closes the window as the window manager would; the application ends
# with it, successfully.
close_app() {
	"$close_window" "$window"
	local status=0
	wait "$app_pid" || status=$?
	app_pid=""
	[ "$status" -eq 0 ] || fail "the application ended with status $status"
	if xdotool search --name '^MAKI Settings$' >/dev/null 2>&1; then
		fail "the window is still there"
	fi
}

start_app
geometry=$(xwininfo -id "$window")
field() { echo "$geometry" | sed -n "s/^ *$1: *//p"; }
[ "$(field 'Absolute upper-left X')" = 100 ] || fail "window at x $(field 'Absolute upper-left X')"
[ "$(field 'Absolute upper-left Y')" = 100 ] || fail "window at y $(field 'Absolute upper-left Y')"
[ "$(field Width)" = 200 ] || fail "inner width $(field Width)"
[ "$(field Height)" = 150 ] || fail "inner height $(field Height)"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
echo "$hints" | grep -q "program specified minimum size: 200 by 150" || fail "no fixed minimum size: $hints"
echo "$hints" | grep -q "program specified maximum size: 200 by 150" || fail "no fixed maximum size: $hints"

# The centre of each button's mark, in window coordinates, by its label.
declare -A mark=([normal]="12 70" [correct]="12 85" [16colors]="112 70" [256colors]="112 85")

shoot() { import -window "$window" "$work/$1.png"; }
# "on" when the mark shows its dot, "off" when it is empty.
state() {
	local x y
	read -r x y <<<"${mark[$2]}"
	local red
	red=$(convert "$work/$1.png" -crop "1x1+$x+$y" +repage -format '%[fx:int(255*r)]' info:)
	if [ "$red" -lt 128 ]; then echo on; else echo off; fi
}
states() { echo "$(state "$1" normal) $(state "$1" correct) $(state "$1" 16colors) $(state "$1" 256colors)"; }

# Waits (a bounded number of tries) until the screen shows the expected
# button states, then keeps that screenshot under the given name.
expect_screen() {
	local name=$1 expected=$2 seen=""
	for _ in $(seq 50); do
		shoot "$name"
		seen=$(states "$name")
		[ "$seen" = "$expected" ] && return 0
		sleep 0.1
	done
	fail "$name: buttons (normal, correct aspect, 16colors, 256colors) are \"$seen\", expected \"$expected\""
}

expect_screen start "off on off on"
cp "$work/start.png" "$artefacts/settings_window_start.png"

xdotool mousemove --window "$window" 40 70 click 1
expect_screen after_normal "on off off on"
xdotool mousemove --window "$window" 140 70 click 1
expect_screen after_16colors "on off on off"
cp "$work/after_16colors.png" "$artefacts/settings_window.png"

# The keyboard: Tab to the second button, Space to choose it.
xdotool key Tab Tab space
expect_screen after_keys "off on on off"

close_app

# The choices lasted only as long as the application.
start_app
expect_screen restarted "off on off on"
close_app
echo "settings window: placed, sized, clicked, typed into, closed and started afresh"
