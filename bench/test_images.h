// The pictures the benchmarks translate, drawn here so that every run
// measures the same input: a photo-like scene reduced by ordered dither
// to 16 or to 256 colours, and a flat cartoon-like one of a dozen.
#pragma once

#include <string>
#include <vector>

#include "kits/support/support_defs.h"

struct IndexedImage {
	uint32 width = 0, height = 0;
	std::vector<uint8> indices;  // height rows of width colour indices
	std::vector<uint32> palette;  // B_RGB32 pixel values (blue in the low byte)
};

enum class Picture { kPhoto16, kPhoto256, kCartoon };

const char* picture_name(Picture picture);
IndexedImage draw_picture(Picture picture, uint32 width, uint32 height);

// The whole bitmap stream of the image: header and packed rows.
std::vector<uint8> to_bitmap_stream(const IndexedImage& image);
