// The display library's entries for the connection to the display, which
// the application kit looks up by these names once the library is loaded
// (display_part.h). The library implements what the kits declare, so the
// kits never include it. Unmangled names, so that the lookup does not
// depend on the compiler.
#pragma once

#include <string>

struct _XDisplay;

extern "C" {

// A new connection to the display named by DISPLAY, or null with the
// reason in why.
_XDisplay* display_open_connection(std::string* why);
void display_close_connection(_XDisplay* display);
void display_ring_bell(_XDisplay* display);
}
