// The MAG writer's colour reduction: the colour table of 16 or 256
// entries, taken from the image or from a fixed palette, and the plane of
// colour indices over the coded area.
#pragma once

#include "../kits/support/byte_order.h"
#include "mag_geometry.h"

constexpr uint32 kMAGMaxColours = 256;

// A colour as the writer compares colours: blue, green and red of a
// B_RGB32 pixel in the top three bytes. The fourth byte carries no
// colour, so pixels that differ only there are one colour.
inline uint32 colour_key(const uint8* pixel)
{
	return load_be32(pixel) & 0xFFFFFF00u;
}

struct MAGColourTable {
	uint32 keys[kMAGMaxColours];  // entries as colour keys; unfilled ones are black
	uint32 used;
	uint32 count;                 // the entries the file holds: 16 or 256
	bool fromImage;               // the image's own colours, not a fixed palette
};

// Reduces the image whose rows lie packed at the start of the work
// buffer (four bytes per pixel of the 8-aligned coded area) to a colour
// table and an index plane. limit is 16 or 256: the image's colours are
// entered in order of first appearance (the padding of the coded area is
// no colour of its own); a colour beyond the limit replaces them by the
// fixed palette of 8 colours (limit 16) or 216 colours (limit 256).
// The chosen count sets the coded area. The plane is built in the last
// bytes of the buffer, over the coded area, with index 0 outside the
// image; returns its start. The pixels are consumed on the way.
uint8* reduce_colours(uint8* buffer, size_t bufferSize, uint32 limit, MAGImageArea* area,
	MAGColourTable* table);

// The fixed palette of 8 colours (limit 16) or 216 colours (limit 256),
// which a picture of more colours than the limit is mapped to.
void use_fixed_palette(MAGColourTable* table, uint32 limit);

// Entry of a pixel in the fixed palettes; a channel counts as full from
// 128 in the 8-colour one, and selects a level by division by 43 in the
// 216-colour one.
inline uint8 palette8_index(const uint8* pixel)
{
	return uint8(((pixel[0] >> 7) << 2) | ((pixel[1] >> 7) << 1) | (pixel[2] >> 7));
}

inline uint8 palette216_index(const uint8* pixel)
{
	return uint8(36 * (pixel[0] / 43) + 6 * (pixel[1] / 43) + pixel[2] / 43);
}

// Bytes of one row of the index plane (two pixel units per flag byte).
constexpr size_t mag_plane_row_bytes(uint32 codedWidth, uint32 colourCount)
{
	return colourCount == 256 ? codedWidth : codedWidth / 2;
}
