// PNG files built in tests with libpng: any colour type, depth and
// interlacing, from unpacked samples.
#pragma once

#include <vector>

#include "kits/support/support_defs.h"

struct PNGImage {
	uint32 width = 0;
	uint32 height = 0;
	int colorType = 0;       // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGB + alpha
	int depth = 8;           // bits per sample
	bool interlaced = false;
	std::vector<uint16> samples;       // every channel of every pixel, row by row
	std::vector<uint8> palette;        // red, green, blue per entry
	std::vector<uint8> transparency;   // tRNS alpha per palette entry
};

int channels_of(int colorType);
std::vector<uint8> encode_png(const PNGImage& image);
