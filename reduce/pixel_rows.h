// A picture as rows of B_RGB32 pixels (blue, green, red and a byte
// without colour, in memory order), the way a bitmap stream holds it and
// the way the reduction changes it in place.
#pragma once

#include <optional>
#include <vector>

#include "../kits/support/support_defs.h"

struct PixelRows {
	uint8* pixels;
	uint32 width;
	uint32 height;
	size_t rowBytes;  // at least 4 × width

	uint8* Row(uint32 y) const { return pixels + size_t(y) * rowBytes; }
};

// The pixels of a whole bitmap stream held in memory (header and data),
// or nothing when the header describes no B_RGB32 picture that the data
// holds in full.
std::optional<PixelRows> pixel_rows_of_stream(std::vector<uint8>& stream);
std::optional<PixelRows> pixel_rows_of_stream(uint8* stream, size_t size);
