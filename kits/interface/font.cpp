/*
 * Describes fonts by family, size and weight, and passes measuring on to the glyph cache
 * functions.
 */
#include "font.h"

#include <cstdio>

#include "glyph_cache.h"

namespace {
const BFont kPlainFont("sans-serif", 10.0f, false);
const BFont kBoldFont("sans-serif", 10.0f, true);
}  // namespace

const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;

void BFont::CopyFrom(const BFont& other, uint32 mask)
{
	// The style includes the weight, so this bit copies bold even without B_FONT_FACE.
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		fFamily = other.fFamily;
		fBold = other.fBold;
	}
	if (mask & B_FONT_SIZE)
		fSize = other.fSize;
	if (mask & B_FONT_FACE)
		fBold = other.fBold;
}

float BFont::StringWidth(const char* text) const { return text_advance(*this, text); }

void BFont::GetHeight(font_height* height) const { text_height(*this, height); }

std::string BFont::Pattern() const
{
	char size[32];
	// %g drops trailing zeros, so 12.0 becomes "12" and 10.5 stays "10.5".
	std::snprintf(size, sizeof size, "%g", double(fSize));
	return fFamily + ":pixelsize=" + size + (fBold ? ":weight=bold" : ":weight=regular");
}
