// The colours of an image, counted up to a limit, for choosing between an
// indexed and an RGB PNG.
#pragma once

#include "../../support/support_defs.h"

constexpr size_t kMaxPaletteColors = 256;

struct Palette {
	size_t count = 0;
	uint32 colors[kMaxPaletteColors];  // 0xRRGGBB, in order of first appearance
};

// Collects the colours of width × height B_RGB32 pixels (rows rowBytes
// apart, fourth byte ignored) and writes each pixel's palette index to
// indices. Returns false as soon as a 257th colour turns up.
bool collect_palette(const uint8* pixels, uint32 width, uint32 height, size_t rowBytes,
	Palette* palette, uint8* indices);
