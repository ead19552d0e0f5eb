// The bitmap stream header in stream order: big-endian fields, the bounds
// as IEEE-754 singles whose bytes are reversed, never passed through an
// integer value.
#pragma once

#include "../support/position_io.h"
#include "translation_defs.h"

void bitmap_header_to_bytes(const TranslatorBitmap& header, uint8 bytes[kBitmapHeaderSize]);
TranslatorBitmap bitmap_header_from_bytes(const uint8 bytes[kBitmapHeaderSize]);

// The start of every bitmap stream a translator writes: the output is
// sized once, to 32 + dataSize, before the header goes out. A failure is
// reported as the support kit's exact writes report it.
status_t begin_bitmap_stream(const TranslatorBitmap& header, BPositionIO* out);

// The whole pixels a header's bounds cover (inclusive bounds, truncated
// toward zero) and the row length its data is laid out in.
struct BitmapGeometry {
	uint32 width = 0;
	uint32 height = 0;
	size_t rowBytes = 0;
};

// False for bounds that are not finite, reversed or wider than 2^30
// pixels, and for rows or data shorter than the pixels they must hold.
bool bitmap_geometry(const TranslatorBitmap& header, BitmapGeometry* geometry);
