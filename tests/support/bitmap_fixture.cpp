/*
 * Turns a pixel image into a bitmap stream, a header followed by rows without padding, and back
 * again. Both directions share one convention: the bounds are inclusive, so a size loses 1 on the
 * way out and gains it on the way in.
 */
#include "bitmap_fixture.h"

#include <cstring>

#include "codecs/bitmap_stream.h"

BitmapImage make_image(int32 width, int32 height, Pixel fill, int32 left, int32 top)
{
	BitmapImage image;
	image.left = left;
	image.top = top;
	image.width = width;
	image.height = height;
	image.pixels.assign(size_t(width) * size_t(height), fill);
	return image;
}

std::vector<uint8> bitmap_stream(const BitmapImage& image)
{
	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	// A width of 4 at left 10 gives right 13; parsing computes 13 - 10 + 1 = 4.
	header.bounds = BRect(float(image.left), float(image.top),
		float(image.left + image.width - 1), float(image.top + image.height - 1));
	header.rowBytes = uint32(4 * image.width);
	header.colors = B_RGB32;
	header.dataSize = uint32(4 * image.pixels.size());
	std::vector<uint8> stream(kBitmapHeaderSize + header.dataSize);
	bitmap_header_to_bytes(header, stream.data());
	std::memcpy(stream.data() + kBitmapHeaderSize, image.pixels.data(), header.dataSize);
	return stream;
}

bool parse_bitmap_stream(const std::vector<uint8>& stream, TranslatorBitmap* header,
	BitmapImage* image)
{
	if (stream.size() < kBitmapHeaderSize)
		return false;
	*header = bitmap_header_from_bytes(stream.data());
	image->left = int32(header->bounds.left);
	image->top = int32(header->bounds.top);
	image->width = int32(header->bounds.right - header->bounds.left + 1);
	image->height = int32(header->bounds.bottom - header->bounds.top + 1);
	// Negative sizes are refused here because the casts to size_t below would make them huge
	// counts. By now header and image are already overwritten, even when the result is false.
	if (image->width < 0 || image->height < 0 || header->rowBytes != uint32(4 * image->width)
		|| header->dataSize != header->rowBytes * uint32(image->height)
		|| stream.size() != kBitmapHeaderSize + header->dataSize)
		return false;
	image->pixels.resize(size_t(image->width) * size_t(image->height));
	std::memcpy(image->pixels.data(), stream.data() + kBitmapHeaderSize, header->dataSize);
	return true;
}
