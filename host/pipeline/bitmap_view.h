// The rows of a 32-bit bitmap stream, as the host's own steps between
// translators (fitting, scaling, counting colours) take them: the layout
// its header gives.
#pragma once

#include <optional>

#include "kits/support/position_io.h"
#include "kits/translation/bitmap_header.h"

struct BitmapLayout {
	TranslatorBitmap header;
	uint64 width;
	uint64 height;
	uint64 rowBytes;
};

// Nothing when the header is not that of a B_RGB32 bitmap stream whose
// rows hold their pixels, or is wider or higher than 2^30 pixels.
std::optional<BitmapLayout> bitmap_layout(const TranslatorBitmap& header);

// Reads a header from the stream: B_NO_TRANSLATOR when it is not one of
// the above, or the stream's failure.
status_t read_bitmap_layout(BPositionIO* in, BitmapLayout* layout);
