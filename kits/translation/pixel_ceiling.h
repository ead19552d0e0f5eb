// The largest picture a host decodes unless its user asks for more. A
// file of a few bytes can claim 65535 x 65535 pixels; a host that takes
// such a claim at its word spends gigabytes before the data runs out, so
// it checks the bitmap stream header, which every reader writes before it
// allocates anything, against this ceiling.
#pragma once

#include "bitmap_header.h"

// 8192 x 8192: far beyond the screens these formats were drawn for, and
// small enough that decoding one costs a few hundred megabytes at most.
constexpr uint64 kDefaultPixelCeiling = uint64(8192) * 8192;

// The pixels a bitmap stream header claims; 0 for bounds that hold no
// picture.
inline uint64 claimed_pixels(const TranslatorBitmap& header)
{
	const std::optional<BitmapGeometry> geometry = bounds_geometry(header.bounds);
	return geometry ? geometry->Pixels() : 0;
}
