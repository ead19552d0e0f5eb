// What one picture may cost a host, checked before the cost is paid, in
// one value that a host hands down to the readers it calls. A file of a
// few bytes can claim 65535 x 65535 pixels; a host that takes such a
// claim at its word spends gigabytes before the data runs out, so it
// checks the bitmap stream header, which every reader writes before it
// allocates anything, against a ceiling, and may bound a reader's work
// buffer to what such a picture needs (kWorkBufferLimitField of
// picture_record.h).
#pragma once

#include "bitmap_header.h"

// For the hosts that read whatever files the desktop comes across (image
// loaders, thumbnailers), many at once and hostile ones included: 4096 x
// 4096 is beyond any picture of these formats and keeps one decoding to a
// few hundred megabytes.
constexpr uint32 kDesktopCeilingSide = 4096;
constexpr uint64 kDesktopPixelCeiling = uint64(kDesktopCeilingSide) * kDesktopCeilingSide;

struct PictureLimits {
	// The most pixels a picture may have. The command is run on purpose on
	// the pictures in hand, so its default is generous: 16384 x 16384, a
	// 1 GiB bitmap stream.
	uint64 pixels = uint64(16384) * 16384;
	// The most bytes held of an input that cannot seek (a pipe, a device),
	// which is read in whole before it is translated: far beyond any
	// picture of these formats, and refused long before a disk is full.
	uint64 heldBytes = uint64(1) << 30;

	// The work buffer a reader needs at most for a sound picture within the
	// limit: as much as its bitmap stream.
	constexpr uint64 WorkBufferBytes() const { return 4 * pixels; }
};

// The limits of the hosts of the desktop: the loaders, and the command's
// thumbnails, which file managers ask for of every file they come across.
constexpr PictureLimits kDesktopLimits{kDesktopPixelCeiling};

// The pixels a bitmap stream header claims; 0 for bounds that hold no
// picture.
inline uint64 claimed_pixels(const TranslatorBitmap& header)
{
	const std::optional<BitmapGeometry> geometry = bounds_geometry(header.bounds);
	return geometry ? geometry->Pixels() : 0;
}
