/*
 * Forwards text measuring and drawing to functions looked up in the display library, with
 * fallbacks when they are not found.
 */
#include "glyph_cache.h"

#include "../app/display_part.h"
#include "display_entries.h"

float text_advance(const BFont& font, const char* text)
{
	// Looked up once, on the first call; a null result is kept too.
	static auto* measure = display_entry<decltype(display_text_advance)>("display_text_advance");
	return measure != nullptr ? measure(&font, text) : 0.0f;
}

void text_height(const BFont& font, font_height* height)
{
	static auto* measure = display_entry<decltype(display_text_height)>("display_text_height");
	// Estimated metrics: size 10 gives ascent 8 and descent 2.
	if (measure == nullptr || !measure(&font, height))
		*height = {font.Size() * 0.8f, font.Size() * 0.2f, 0.0f};
}

void rasterise_text(const BFont& font, const char* text,
	const std::function<void(float penX, const GlyphCoverage&)>& draw)
{
	static auto* rasterise
		= display_entry<decltype(display_rasterise_text)>("display_rasterise_text");
	if (rasterise != nullptr)
		rasterise(&font, text, &draw);
}
