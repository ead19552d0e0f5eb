// The display library's entries for text and windows, which the interface
// kit looks up by these names once the library is loaded
// (app/display_part.h). The library implements what the kits declare, so
// the kits never include it. Unmangled names, so that the lookup does not
// depend on the compiler.
#pragma once

#include <functional>
#include <string>

#include "../app/display_entries.h"

class BFont;
struct font_height;
struct GlyphCoverage;
class BWindow;
class WindowSurface;

extern "C" {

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
