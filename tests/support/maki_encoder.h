// A small MAKI01 encoder for building test files from an index plane.
#pragma once

#include <vector>

#include "support/index_image.h"

enum class MAKIVariant { k01A, k01B };

struct MAKIOptions {
	MAKIVariant variant = MAKIVariant::k01A;
	uint16 xStart = 0, yStart = 0;  // the image spans xStart to xStart + width, exclusive
	bool lines200 = false;          // the 200-line flag of extFlags
};

// Where the parts of an encoded file lie (file offsets), for tests that
// alter a field or cut the file short.
struct MAKILayoutOffsets {
	size_t header = 32;     // the 16-byte header: flagBSize, pixelASize, pixelBSize, extFlags, bounds
	size_t flagA = 96;
	size_t flagB = 0;
	size_t pixels = 0;      // pixel A, then pixel B
	size_t end = 0;
};

// A MAKI01 file of the image; indices must be below 16 and the palette at
// most 16 colours. A size that is not whole blocks (16 x 4 pixels) is coded
// over the size rounded up to whole blocks, index 0 beyond the edges, with
// as many flag A bytes as the tiles take. Throws std::invalid_argument for
// images the format cannot hold (indices of more than 4 bits, or more
// data than the 16-bit header fields count).
std::vector<uint8> encode_maki(const IndexImage& image, const MAKIOptions& options = {},
	MAKILayoutOffsets* offsets = nullptr);
