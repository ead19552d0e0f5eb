/*
 * Turns B_RGB32 rows into palette indices and back. A hash table that lasts across AddRow calls
 * maps each colour to its index, so indices from earlier rows stay valid as the palette grows.
 */
#include "png_palette.h"

namespace {

size_t slot_of(uint32 color, size_t slots)
{
	// The shift leaves the top 9 bits, 0 to 511: colour 1 lands in slot 316.
	return size_t((color * 2654435761u) >> 23) % slots;
}

}  // namespace

PaletteCollector::PaletteCollector(Palette* palette) : fPalette(palette)
{
	for (uint32& key : fKeys)
		key = kEmpty;
	fPalette->count = 0;
}

bool PaletteCollector::AddRow(const uint8* pixel, uint32 width, uint8* indices)
{
	for (uint32 x = 0; x < width; x++, pixel += 4) {
		const uint32 color = (uint32(pixel[2]) << 16) | (uint32(pixel[1]) << 8) | pixel[0];
		if (color != fPrevious) {
			size_t slot = slot_of(color, kSlots);
			// Ends because at most 256 of the 512 slots are ever filled.
			while (fKeys[slot] != kEmpty && fKeys[slot] != color)
				slot = (slot + 1) % kSlots;
			if (fKeys[slot] == kEmpty) {
				// A known colour never gets here, so a full palette still accepts repeats.
				if (fPalette->count == kMaxPaletteColors)
					return false;
				fKeys[slot] = color;
				fValues[slot] = uint8(fPalette->count);
				fPalette->colors[fPalette->count++] = color;
			}
			fPrevious = color;
			fPreviousIndex = fValues[slot];
		}
		*indices++ = fPreviousIndex;
	}
	return true;
}

void expand_indices(const Palette& palette, const uint8* indices, uint32 width, uint8* pixels)
{
	for (uint32 x = 0; x < width; x++, pixels += 4) {
		const uint32 color = palette.colors[indices[x]];
		pixels[0] = uint8(color);
		pixels[1] = uint8(color >> 8);
		pixels[2] = uint8(color >> 16);
		pixels[3] = 0;
	}
}
