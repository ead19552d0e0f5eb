// Connections to the X display the platform's windows appear on.
//
// Every window opens a connection of its own, on its own thread; the
// application keeps one more, which tells at start-up whether there is a
// display at all.
#pragma once

#include <string>

struct _XDisplay;

// Opens a new connection to the display named by DISPLAY, or returns
// null and, when why is given, says why not.
_XDisplay* open_display_connection(std::string* why = nullptr);
void close_display_connection(_XDisplay* display);
