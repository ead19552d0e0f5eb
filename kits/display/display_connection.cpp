/*
 * Opens and closes Xlib connections, and forwards the library's unmangled entries to the same
 * functions.
 */
#include "display_connection.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <mutex>

#include "../app/display_entries.h"

_XDisplay* open_display_connection(std::string* why)
{
	// Windows talk to the display from threads of their own.
	static std::once_flag threads_enabled;
	// Xlib needs this before its other calls when several threads use it; call_once() makes
	// concurrent first callers wait until it is done.
	std::call_once(threads_enabled, [] { XInitThreads(); });

	const char* name = std::getenv("DISPLAY");
	if (name == nullptr || *name == '\0') {
		if (why)
			*why = "no display (DISPLAY is not set)";
		return nullptr;
	}
	Display* display = XOpenDisplay(name);
	if (display == nullptr && why)
		*why = std::string("cannot open display \"") + name + "\"";
	return display;
}

void close_display_connection(_XDisplay* display)
{
	if (display != nullptr)
		XCloseDisplay(display);
}

_XDisplay* display_open_connection(std::string* why)
{
	return open_display_connection(why);
}

void display_close_connection(_XDisplay* display)
{
	close_display_connection(display);
}

void display_ring_bell(_XDisplay* display)
{
	XBell(display, 0);
	// Xlib buffers requests, so without the flush the bell could wait for later traffic on the
	// connection.
	XFlush(display);
}
