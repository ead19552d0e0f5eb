#!/usr/bin/env bash
# Inside a D-Bus session of its own: starts tumblerd, asks it for normal
# thumbnails of the MAG and MAKI file in the folder given, and waits until
# it reports them finished, or an error.
#     tumbler_session.sh <tumblerd> <folder>
set -euo pipefail
tumblerd=$1
folder=$2
name=org.freedesktop.thumbnails.Thumbnailer1
path=/org/freedesktop/thumbnails/Thumbnailer1

"$tumblerd" > "$folder/tumblerd.log" 2>&1 &
tumbler_pid=$!
trap 'kill $tumbler_pid 2>/dev/null || true' EXIT

# Asks the bus, without starting the service by activation, whether the
# service has taken its name.
owned() {
	gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
		--method org.freedesktop.DBus.NameHasOwner "$name" 2> /dev/null | grep -q true
}
for _ in $(seq 100); do
	owned && break
	sleep 0.1
done
owned || { echo "tumblerd did not take its name: $(cat "$folder/tumblerd.log")"; exit 1; }

/usr/bin/python3 "$(dirname "$0")/tumbler_request.py" \
	"file://$folder/picture.mag:image/mag" "file://$folder/picture.mki:image/maki"
