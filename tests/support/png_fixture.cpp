/*
 * Writes a PNG file into a vector through libpng, from samples held one to a uint16. Rows are
 * packed here to the file's bit depth, so libpng gets them ready for filtering and compression.
 */
#include "png_fixture.h"

#include <png.h>

// Grey and palette images, with one sample a pixel, fall under the default.
int channels_of(int colorType)
{
	switch (colorType) {
		case PNG_COLOR_TYPE_RGB: return 3;
		case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
		case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
		default: return 1;
	}
}

namespace {

// The write callback for libpng; the io pointer is the output vector that encode_png registers.
void append(png_structp png, png_bytep data, size_t size)
{
	auto* out = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + size);
}

// Memory needs no flushing, but a null callback would make libpng use its own, which expects a
// FILE.
void flush(png_structp) {}

// One row packed as the file stores it: samples below 8 bits share bytes,
// most significant first; 16-bit samples are big-endian.
std::vector<uint8> pack_row(const PNGImage& image, uint32 y)
{
	const size_t perRow = size_t(image.width) * size_t(channels_of(image.colorType));
	const uint16* sample = image.samples.data() + y * perRow;
	// Each row starts on a new byte: three 2-bit samples take 6 bits, rounded up to 1 byte.
	std::vector<uint8> row((perRow * size_t(image.depth) + 7) / 8, 0);
	for (size_t i = 0; i < perRow; i++) {
		if (image.depth == 16) {
			row[2 * i] = uint8(sample[i] >> 8);
			row[2 * i + 1] = uint8(sample[i]);
		} else {
			const size_t bit = i * size_t(image.depth);
			// At depth 2, sample 1 starts at bit 2 and shifts left by 8 - 2 - 2 = 4. A sample must
			// fit its depth, or it spills into its neighbour's bits.
			row[bit / 8] |= uint8(sample[i] << (8 - image.depth - int(bit % 8)));
		}
	}
	return row;
}

}  // namespace

std::vector<uint8> encode_png(const PNGImage& image)
{
	std::vector<uint8> out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_set_write_fn(png, &out, append, flush);
	png_set_IHDR(png, info, image.width, image.height, image.depth, image.colorType,
		image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	std::vector<png_color> entries;
	// An incomplete triple at the end of the palette is left out.
	for (size_t i = 0; i + 2 < image.palette.size(); i += 3)
		entries.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
	if (!entries.empty())
		png_set_PLTE(png, info, entries.data(), int(entries.size()));
	if (!image.transparency.empty())
		png_set_tRNS(png, info, image.transparency.data(), int(image.transparency.size()), nullptr);
	// This call writes the palette and transparency chunks, so both must be set before it.
	png_write_info(png, info);
	std::vector<std::vector<uint8>> rows;
	std::vector<png_bytep> pointers;
	for (uint32 y = 0; y < image.height; y++)
		rows.push_back(pack_row(image, y));
	for (auto& row : rows)
		pointers.push_back(row.data());
	// libpng makes the Adam7 passes itself here and may read the rows more than once, so they must
	// all stay in memory.
	png_write_image(png, pointers.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return out;
}
