// Rasterised text without a display: the font file fontconfig picks for a
// font, rendered glyph by glyph into coverage masks. Safe to use from any
// thread. The fonts are the display part's, loaded on the first call;
// without it text measures nothing and draws nothing.
#pragma once

#include <functional>

#include "font.h"

struct GlyphCoverage {
	int left;  // of the mask, relative to the pen position
	int top;   // of the mask, relative to the baseline (down is positive)
	int width;
	int height;
	int pitch;              // bytes from one row of the mask to the next
	const uint8* coverage;  // 0 to 255 per pixel
};

// Pen advance of the whole text, in pixels.
float text_advance(const BFont& font, const char* text);
void text_height(const BFont& font, font_height* height);
// Calls draw for every glyph of the text with its pen position.
void rasterise_text(const BFont& font, const char* text,
	const std::function<void(float penX, const GlyphCoverage&)>& draw);
