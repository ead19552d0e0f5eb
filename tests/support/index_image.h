// Images as the MAKI and MAG formats hold them: a plane of colour indices
// and a colour table. The test encoders write files from them, and the
// bitmap a reader must produce follows from them.
#pragma once

#include <vector>

#include "support/bitmap_fixture.h"

struct RGB {
	uint8 red = 0, green = 0, blue = 0;
};

struct IndexImage {
	int32 width = 0, height = 0;
	std::vector<uint8> indices;  // height rows of width indices
	std::vector<RGB> palette;    // the colour of each index

	uint8& at(int32 x, int32 y) { return indices[size_t(y) * size_t(width) + size_t(x)]; }
	uint8 at(int32 x, int32 y) const { return indices[size_t(y) * size_t(width) + size_t(x)]; }
};

// An image of index 0 with a palette of colours distinct in every entry.
IndexImage make_index_image(int32 width, int32 height, size_t colours);

// An image whose indices (below colours) form runs, repeats and noise, so
// that an encoder uses every kind of code it has.
IndexImage patterned_index_image(int32 width, int32 height, size_t colours, uint32 seed);

// What a reader makes of the image: each index as its palette colour, with
// the top-left pixel at (left, top); doubled, each row twice and the
// vertical bounds twice as far.
BitmapImage expected_bitmap(const IndexImage& image, int32 left, int32 top, bool doubled = false);
