// A bitmap stream into PNG. An indexed file needs all of the image's
// colours before its first row, so the rows are read first and kept as
// one plane of palette indices, a byte a pixel. Should a 257th colour
// turn up, the file becomes RGB: the rows read so far come back from
// their indices and the rest are written as they arrive, so the pixels
// are never held whole.
//
// As in the decoder, nothing between setjmp and libpng's long jump owns
// memory through a destructor.
#include <cmath>
#include <csetjmp>
#include <cstdlib>

#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../bitmap_header.h"
#include "png_codec.h"
#include "png_glue.h"
#ifdef HG_PNG_LIBDEFLATE
#include "png_image_data.h"
#endif
#include "png_palette.h"
#include "png_record.h"

namespace {

int depth_for(size_t colorCount)
{
	if (colorCount <= 2)
		return 1;
	if (colorCount <= 4)
		return 2;
	if (colorCount <= 16)
		return 4;
	return 8;
}

// The encoder's buffers, freed whichever way it returns; they live in the
// frame that calls the part with the long jump, so that jump never skips
// their release.
struct EncoderBuffers {
	uint8* row;       // one row as the stream brings it
	uint8* expanded;  // one row back from its indices
	uint8* indices;   // the whole picture, a byte a pixel
	Palette* palette;
	// An indexed picture's image data, compressed before libpng starts.
	uint8* imageData = nullptr;
	size_t imageDataSize = 0;

	EncoderBuffers(const BitmapGeometry& geometry, uint64 pixelCount)
		: row(static_cast<uint8*>(std::malloc(geometry.rowBytes))),
		  expanded(static_cast<uint8*>(std::malloc(4 * size_t(geometry.width)))),
		  indices(static_cast<uint8*>(std::malloc(size_t(pixelCount)))),
		  palette(static_cast<Palette*>(std::malloc(sizeof(Palette))))
	{
	}
	~EncoderBuffers()
	{
		std::free(row);
		std::free(expanded);
		std::free(indices);
		std::free(palette);
		std::free(imageData);
	}
	EncoderBuffers(const EncoderBuffers&) = delete;
	EncoderBuffers& operator=(const EncoderBuffers&) = delete;

	bool Complete() const
	{
		return row != nullptr && expanded != nullptr && indices != nullptr && palette != nullptr;
	}
};

// Reads rows into the plane of indices until the picture ends or a 257th
// colour turns up; learned is then the number of rows held as indices,
// and the row that brought that colour is left in buffers.row.
status_t learn_rows(BPositionIO* in, const BitmapGeometry& geometry, EncoderBuffers& buffers,
	uint32* learned, bool* indexed)
{
	PaletteCollector collector(buffers.palette);
	*learned = 0;
	*indexed = true;
	for (; *learned < geometry.height && *indexed; (*learned)++) {
		HG_TRY(read_exactly(in, buffers.row, geometry.rowBytes));
		*indexed = collector.AddRow(buffers.row, geometry.width,
			buffers.indices + size_t(*learned) * geometry.width);
	}
	if (!*indexed)
		(*learned)--;
	return B_OK;
}

status_t write_png(BPositionIO* in, BPositionIO* out, const PictureRecord& record,
	const TranslatorBitmap& header, const BitmapGeometry& geometry, EncoderBuffers& buffers,
	uint32 learned, bool indexed)
{
	const Palette* palette = buffers.palette;
	PNGContext context;
	context.stream = out;
	png_structp png = create_png_writer(&context);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		png_destroy_write_struct(&png, nullptr);
		return B_NO_MEMORY;
	}
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return context.Result();
	}

	set_record_chunks(png, info, header.bounds, record);
	if (indexed) {
		png_color entries[kMaxPaletteColors];
		for (size_t i = 0; i < palette->count; i++) {
			entries[i].red = png_byte(palette->colors[i] >> 16);
			entries[i].green = png_byte(palette->colors[i] >> 8);
			entries[i].blue = png_byte(palette->colors[i]);
		}
		png_set_IHDR(png, info, geometry.width, geometry.height, depth_for(palette->count),
			PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
			PNG_FILTER_TYPE_DEFAULT);
		png_set_PLTE(png, info, entries, int(palette->count));
		png_write_info(png, info);
#ifdef HG_PNG_LIBDEFLATE
		write_image_data_and_end(png, buffers.imageData, buffers.imageDataSize);
		png_destroy_write_struct(&png, &info);
		return context.Flush();
#else
		// One index per byte in memory; libpng packs them to the depth.
		png_set_packing(png);
		for (uint32 y = 0; y < geometry.height; y++)
			png_write_row(png, buffers.indices + size_t(y) * geometry.width);
#endif
	} else {
		png_set_IHDR(png, info, geometry.width, geometry.height, 8, PNG_COLOR_TYPE_RGB,
			PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		png_set_bgr(png);
		png_set_filler(png, 0, PNG_FILLER_AFTER);
		for (uint32 y = 0; y < learned; y++) {
			expand_indices(*palette, buffers.indices + size_t(y) * geometry.width, geometry.width,
				buffers.expanded);
			png_write_row(png, buffers.expanded);
		}
		png_write_row(png, buffers.row);
		for (uint32 y = learned + 1; y < geometry.height; y++) {
			const status_t status = read_exactly(in, buffers.row, geometry.rowBytes);
			if (status != B_OK)
				context.Fail(png, status);
			png_write_row(png, buffers.row);
		}
	}
	png_write_end(png, nullptr);

	png_destroy_write_struct(&png, &info);
	return context.Flush();
}

}  // namespace

status_t EncodePNG(BPositionIO* in, BPositionIO* out, const PictureRecord& record)
{
	uint8 headerBytes[kBitmapHeaderSize];
	HG_TRY(read_exactly(in, headerBytes, sizeof headerBytes));
	const TranslatorBitmap header = bitmap_header_from_bytes(headerBytes);
	if (header.colors != B_RGB32)
		return B_NO_TRANSLATOR;
	BitmapGeometry geometry;
	if (!bitmap_geometry(header, &geometry))
		return B_NO_TRANSLATOR;
	const uint64 pixelCount = uint64(geometry.width) * geometry.height;
	if (pixelCount > SIZE_MAX)
		return B_NO_MEMORY;

	EncoderBuffers buffers(geometry, pixelCount);
	if (!buffers.Complete())
		return B_NO_MEMORY;
	uint32 learned = 0;
	bool indexed = true;
	HG_TRY(learn_rows(in, geometry, buffers, &learned, &indexed));
#ifdef HG_PNG_LIBDEFLATE
	if (indexed
		&& !compress_indexed_rows(buffers.indices, geometry.width, geometry.height,
			depth_for(buffers.palette->count), &buffers.imageData, &buffers.imageDataSize))
		return B_NO_MEMORY;
#endif
	return write_png(in, out, record, header, geometry, buffers, learned, indexed);
}
