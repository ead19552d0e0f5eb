// Bitmap streams built in tests: a header and rows of B_RGB32 pixels.
#pragma once

#include <vector>

#include "kits/translation/translation_defs.h"

// A pixel as the stream stores it: blue, green, red, and a fourth byte.
struct Pixel {
	uint8 blue = 0, green = 0, red = 0, alpha = 0;
	bool operator==(const Pixel&) const = default;
};

constexpr Pixel kRed{0, 0, 255, 0};
constexpr Pixel kBlue{255, 0, 0, 0};
constexpr Pixel kBlack{0, 0, 0, 0};

struct BitmapImage {
	int32 left = 0, top = 0;
	int32 width = 0, height = 0;
	std::vector<Pixel> pixels;  // height rows of width pixels

	Pixel& at(int32 x, int32 y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
	Pixel at(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

BitmapImage make_image(int32 width, int32 height, Pixel fill = kBlack, int32 left = 0,
	int32 top = 0);

// The whole bitmap stream of an image, header and packed rows.
std::vector<uint8> bitmap_stream(const BitmapImage& image);

// Parses a bitmap stream; false when it is not one of packed B_RGB32 rows.
bool parse_bitmap_stream(const std::vector<uint8>& stream, TranslatorBitmap* header,
	BitmapImage* image);
