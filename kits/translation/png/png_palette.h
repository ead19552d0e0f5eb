// The colours of an image, counted up to a limit, for choosing between an
// indexed and an RGB PNG.
#pragma once

#include "../../support/support_defs.h"

constexpr size_t kMaxPaletteColors = 256;

struct Palette {
	size_t count = 0;
	uint32 colors[kMaxPaletteColors];  // 0xRRGGBB, in order of first appearance
};

// Learns the palette row by row, as the rows arrive.
class PaletteCollector {
public:
	explicit PaletteCollector(Palette* palette);

	// Writes the palette index of each of width B_RGB32 pixels (fourth
	// byte ignored) to indices. Returns false as soon as a 257th colour
	// turns up; the palette then holds the first 256.
	bool AddRow(const uint8* pixels, uint32 width, uint8* indices);

private:
	// Open addressing over twice the palette's size keeps every probe short.
	static constexpr size_t kSlots = 2 * kMaxPaletteColors;
	static constexpr uint32 kEmpty = 0xFFFFFFFF;

	Palette* fPalette;
	uint32 fKeys[kSlots];
	uint8 fValues[kSlots];
	// Neighbours mostly share their colour: the last one found is kept.
	uint32 fPrevious = kEmpty;
	uint8 fPreviousIndex = 0;
};

// The row of B_RGB32 pixels (fourth byte 0) that width indices stand for.
void expand_indices(const Palette& palette, const uint8* indices, uint32 width, uint8* pixels);
