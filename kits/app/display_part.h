// The display side of the platform (the connection to the X display,
// windows on it, the bell, and text drawn with the system's fonts) lives
// in a library of its own beside the kits, libkit_display.so, which the
// kits load the first time a program asks for any of it. A program that
// never shows a window, rings the bell of a display or measures text
// maps none of the display's libraries.
#pragma once

#include <string>

// The entry of the display library called name, or null when the library
// cannot be loaded or has no such entry (why, when given, then says why).
void* display_part_entry(const char* name, std::string* why = nullptr);

// The entry as a function of the type declared in a display_entries.h:
//   auto* open = display_entry<decltype(display_open_connection)>("display_open_connection");
template <typename Function>
Function* display_entry(const char* name, std::string* why = nullptr)
{
	return reinterpret_cast<Function*>(display_part_entry(name, why));
}
