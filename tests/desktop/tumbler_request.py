"""Asks the thumbnail service on the session bus for normal thumbnails and
waits until it reports them finished.

    tumbler_request.py URI:MIME-TYPE...

The service sends its signals only to the connection that queued the
request, so this program queues and listens on one connection. Exits 1
when the service reports an error or does not finish within a minute.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.thumbnails.Thumbnailer1"
PATH = "/org/freedesktop/thumbnails/Thumbnailer1"


def main(requests):
    uris = [request.rsplit(":", 1)[0] for request in requests]
    types = [request.rsplit(":", 1)[1] for request in requests]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    loop = GLib.MainLoop()
    outcome = {"handle": None, "errors": [], "finished": False}

    def on_signal(_bus, _sender, _path, _interface, signal, parameters):
        values = parameters.unpack()
        if values[0] != outcome["handle"]:
            return
        if signal == "Error":
            outcome["errors"].append(f"{values[1]}: {values[3]}")
        elif signal == "Finished":
            outcome["finished"] = True
            loop.quit()

    bus.signal_subscribe(None, NAME, None, PATH, None, Gio.DBusSignalFlags.NONE, on_signal)
    reply = bus.call_sync(NAME, PATH, NAME, "Queue",
                          GLib.Variant("(asasssu)", (uris, types, "normal", "default", 0)),
                          GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 10000, None)
    outcome["handle"] = reply.unpack()[0]
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    if outcome["errors"]:
        sys.exit("the service reported: " + "; ".join(outcome["errors"]))
    if not outcome["finished"]:
        sys.exit("the service did not finish")


if __name__ == "__main__":
    main(sys.argv[1:])
