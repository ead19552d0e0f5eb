#include "png_palette.h"

namespace {

// Open addressing over twice the palette's size keeps every probe short.
constexpr size_t kSlots = 2 * kMaxPaletteColors;
constexpr uint32 kEmpty = 0xFFFFFFFF;

size_t slot_of(uint32 color)
{
	return size_t((color * 2654435761u) >> 23) % kSlots;
}

}  // namespace

bool collect_palette(const uint8* pixels, uint32 width, uint32 height, size_t rowBytes,
	Palette* palette, uint8* indices)
{
	uint32 keys[kSlots];
	uint8 values[kSlots];
	for (uint32& key : keys)
		key = kEmpty;
	palette->count = 0;

	uint32 previous = kEmpty;
	uint8 previousIndex = 0;
	for (uint32 y = 0; y < height; y++) {
		const uint8* pixel = pixels + y * rowBytes;
		for (uint32 x = 0; x < width; x++, pixel += 4) {
			const uint32 color = (uint32(pixel[2]) << 16) | (uint32(pixel[1]) << 8) | pixel[0];
			if (color != previous) {
				size_t slot = slot_of(color);
				while (keys[slot] != kEmpty && keys[slot] != color)
					slot = (slot + 1) % kSlots;
				if (keys[slot] == kEmpty) {
					if (palette->count == kMaxPaletteColors)
						return false;
					keys[slot] = color;
					values[slot] = uint8(palette->count);
					palette->colors[palette->count++] = color;
				}
				previous = color;
				previousIndex = values[slot];
			}
			*indices++ = previousIndex;
		}
	}
	return true;
}
