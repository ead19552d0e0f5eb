// The entries of the display library, which the kits look up by these
// names once it is loaded (see app/display_part.h). Unmangled names, so
// that the lookup does not depend on the compiler.
#pragma once

#include <functional>
#include <string>

struct _XDisplay;
class BFont;
struct font_height;
struct GlyphCoverage;
class BWindow;
class WindowSurface;

extern "C" {

// A new connection to the display named by DISPLAY, or null with the
// reason in why.
_XDisplay* display_open_connection(std::string* why);
void display_close_connection(_XDisplay* display);
void display_ring_bell(_XDisplay* display);

// Text in the font file fontconfig picks for the font.
float display_text_advance(const BFont* font, const char* text);
// False when no font file could be found.
bool display_text_height(const BFont* font, font_height* height);
void display_rasterise_text(const BFont* font, const char* text,
	const std::function<void(float penX, const GlyphCoverage&)>* draw);

// Opens the window on its own connection to the display and maps it, or
// returns null with the reason in why.
WindowSurface* display_open_window(BWindow* window, std::string* why);
}
