/*
 * Makes index images, plain or patterned, and works out the bitmap that a reader should give for
 * them. The patterns depend on the arguments alone, so a failing case can be repeated from its
 * seed.
 */
#include "index_image.h"

IndexImage make_index_image(int32 width, int32 height, size_t colours)
{
	IndexImage image;
	image.width = width;
	image.height = height;
	image.indices.assign(size_t(width) * size_t(height), 0);
	image.palette.resize(colours);
	// Green alone keeps up to 256 entries distinct; red and blue wrap modulo 256, as in 7 * 37 +
	// 11 = 270, stored as 14.
	for (size_t i = 0; i < colours; i++)
		image.palette[i] = {uint8(i * 37 + 11), uint8(255 - i), uint8(i * 101 + 3)};
	return image;
}

IndexImage patterned_index_image(int32 width, int32 height, size_t colours, uint32 seed)
{
	IndexImage image = make_index_image(width, height, colours);
	uint32 state = seed * 2654435761u + 1;
	auto next = [&state] {
		state = state * 1103515245u + 12345u;
		// The low bits of such a generator repeat after short periods, so the upper half is used.
		return state >> 16;
	};
	for (int32 y = 0; y < height; y++) {
		// One kind holds for a whole row; rows with no source row above them fall through to
		// noise.
		const uint32 kind = next() % 4;
		for (int32 x = 0; x < width; x++) {
			uint8 value;
			if (kind == 0 && y > 0)
				value = image.at(x, y - 1);                      // a repeated row
			else if (kind == 1)
				value = uint8((x / 5 + y / 3) % colours);        // runs
			else if (kind == 2 && y >= 2)
				value = image.at((x + 1) % width, y - 2);        // shifted repeat
			else
				value = uint8(next() % colours);                 // noise
			image.at(x, y) = value;
		}
	}
	return image;
}

BitmapImage expected_bitmap(const IndexImage& image, int32 left, int32 top, bool doubled)
{
	const int32 factor = doubled ? 2 : 1;
	BitmapImage bitmap = make_image(image.width, image.height * factor, kBlack, left, top * factor);
	for (int32 y = 0; y < image.height * factor; y++) {
		for (int32 x = 0; x < image.width; x++) {
			// Doubled, rows 0 and 1 both read index row 0.
			const RGB& colour = image.palette[image.at(x, y / factor)];
			bitmap.at(x, y) = Pixel{colour.blue, colour.green, colour.red, 0};
		}
	}
	return bitmap;
}
