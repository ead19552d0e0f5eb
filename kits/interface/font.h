// Fonts: a family, a size and a weight, found through fontconfig.
#pragma once

#include <string>

#include "interface_defs.h"

// Which attributes SetFont() copies.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 1u << 0,
	B_FONT_SIZE = 1u << 1,
	B_FONT_SHEAR = 1u << 2,
	B_FONT_ROTATION = 1u << 3,
	B_FONT_SPACING = 1u << 4,
	B_FONT_ENCODING = 1u << 5,
	B_FONT_FACE = 1u << 6,
	B_FONT_FLAGS = 1u << 7,
	B_FONT_ALL = 0xFF,
};

struct font_height {
	float ascent;
	float descent;
	float leading;
};

class BFont {
public:
	BFont() = default;
	BFont(const char* family, float size, bool bold) : fFamily(family), fSize(size), fBold(bold) {}

	const char* Family() const { return fFamily.c_str(); }
	float Size() const { return fSize; }
	bool IsBold() const { return fBold; }
	void SetFamily(const char* family) { fFamily = family; }
	void SetSize(float size) { fSize = size; }
	void SetBold(bool bold) { fBold = bold; }

	// Copies the attributes the mask names from another font.
	void CopyFrom(const BFont& other, uint32 mask);

	// Measured with the font file fontconfig picks for this font.
	float StringWidth(const char* text) const;
	void GetHeight(font_height* height) const;

	// The fontconfig pattern that finds the font, such as
	// "sans-serif:pixelsize=12:weight=bold".
	std::string Pattern() const;

	bool operator==(const BFont&) const = default;

private:
	std::string fFamily = "sans-serif";
	float fSize = 12.0f;
	bool fBold = false;
};

// The fonts of ordinary text and of titles and labels.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
