// The bitmap stream header in stream order: big-endian fields, the bounds
// as IEEE-754 singles whose bytes are reversed, never passed through an
// integer value.
#pragma once

#include <optional>

#include "../support/position_io.h"
#include "translation_defs.h"

void bitmap_header_to_bytes(const TranslatorBitmap& header, uint8 bytes[kBitmapHeaderSize]);
TranslatorBitmap bitmap_header_from_bytes(const uint8 bytes[kBitmapHeaderSize]);

// The start of every bitmap stream a translator writes: the output is
// sized once, to 32 + dataSize, before the header goes out. A failure is
// reported as the support kit's exact writes report it.
status_t begin_bitmap_stream(const TranslatorBitmap& header, BPositionIO* out);

// The whole pixels a header's bounds cover, as every translator and host
// counts them, and the row length its data is laid out in.
struct BitmapGeometry {
	// The first column and row: whole numbers, and as far out as a float
	// reaches, so kept as doubles.
	double left = 0, top = 0;
	uint32 width = 0;
	uint32 height = 0;
	size_t rowBytes = 0;

	uint64 Pixels() const { return uint64(width) * height; }
};

// Bounds are inclusive and become whole columns and rows by truncation
// toward zero. Bounds that are not finite, that enclose no pixel, or more
// than 2^30 on a side (far beyond what a 32-bit dataSize can hold) hold no
// picture. The row length is left 0.
std::optional<BitmapGeometry> bounds_geometry(const BRect& bounds);

// The bounds' geometry with the header's row length. False for bounds that
// hold no picture, and for rows or data shorter than the pixels they must
// hold.
bool bitmap_geometry(const TranslatorBitmap& header, BitmapGeometry* geometry);
