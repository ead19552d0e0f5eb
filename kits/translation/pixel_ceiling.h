// The largest picture a host decodes unless its user asks for more. A
// file of a few bytes can claim 65535 x 65535 pixels; a host that takes
// such a claim at its word spends gigabytes before the data runs out, so
// it checks the bitmap stream header, which every reader writes before it
// allocates anything, against a ceiling.
#pragma once

#include "bitmap_header.h"

// For the hosts that read whatever files the desktop comes across (image
// loaders, thumbnailers), many at once and hostile ones included: 4096 x
// 4096 is beyond any picture of these formats and keeps one decoding to a
// few hundred megabytes.
constexpr uint32 kDesktopCeilingSide = 4096;
constexpr uint64 kDesktopPixelCeiling = uint64(kDesktopCeilingSide) * kDesktopCeilingSide;

// The pixels a bitmap stream header claims; 0 for bounds that hold no
// picture.
inline uint64 claimed_pixels(const TranslatorBitmap& header)
{
	const std::optional<BitmapGeometry> geometry = bounds_geometry(header.bounds);
	return geometry ? geometry->Pixels() : 0;
}
