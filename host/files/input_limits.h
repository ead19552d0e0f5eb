// What one input may cost the machine, checked before the cost is paid.
#pragma once

#include "kits/support/support_defs.h"
#include "kits/translation/pixel_ceiling.h"

// File managers run thumbnailers on every file they come across, hostile
// ones included, and many at once: the desktop's ceiling, as the image
// loaders keep to it.
constexpr uint64 kThumbnailPixelLimit = kDesktopPixelCeiling;

struct InputLimits {
	// The most pixels a picture may have, checked against the bitmap stream
	// header that every reader writes before it allocates anything for the
	// pixels. The command is run on purpose on the pictures in hand, so the
	// default is generous: 16384 x 16384, a 1 GiB bitmap stream.
	uint64 pixels = uint64(16384) * 16384;
	// The most bytes held of an input that cannot seek (a pipe, a device),
	// which is read in whole before it is translated: far beyond any
	// picture of these formats, and refused long before a disk is full.
	uint64 heldBytes = uint64(1) << 30;
};
