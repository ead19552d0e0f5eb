// Asks a window to close the way a window manager's close button does:
// a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind.
//     close_window <window id>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: close_window <window id>\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		std::fprintf(stderr, "close_window: cannot open the display\n");
		return 1;
	}
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = Window(std::strtoul(argv[1], nullptr, 0));
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
	XSync(display, False);
	XCloseDisplay(display);
	return 0;
}
