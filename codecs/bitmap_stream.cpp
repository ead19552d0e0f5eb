#include "bitmap_stream.h"

#include <cstring>

#include "../kits/support/byte_order.h"
#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "colour_table.h"

status_t reader_bitmap_header(uint32 left, uint32 top, uint32 width, uint32 height,
	bool doubled, TranslatorBitmap* header)
{
	const uint64 rows = doubled ? 2 * uint64(height) : uint64(height);
	const uint64 rowBytes = 4 * uint64(width);
	const uint64 dataSize = rowBytes * rows;
	if (width == 0 || height == 0 || dataSize > UINT32_MAX)
		return B_NO_TRANSLATOR;
	const uint64 firstRow = doubled ? 2 * uint64(top) : uint64(top);
	header->magic = B_TRANSLATOR_BITMAP;
	header->bounds = BRect(float(left), float(firstRow), float(uint64(left) + width - 1),
		float(firstRow + rows - 1));
	header->rowBytes = uint32(rowBytes);
	header->colors = B_RGB32;
	header->dataSize = uint32(dataSize);
	return B_OK;
}

status_t begin_bitmap_stream(const TranslatorBitmap& header, BPositionIO* out)
{
	HG_TRY(set_output_size(out, kBitmapHeaderSize + uint64(header.dataSize)));
	uint8 bytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(header, bytes);
	return write_exactly(out, bytes, sizeof bytes);
}

status_t emit_rows(BPositionIO* out, const uint8* image, size_t firstPixelOffset,
	size_t rowStride, uint32 rowCount, uint32 rowBytes, bool doubled)
{
	for (uint32 y = 0; y < rowCount; y++) {
		const uint8* row = image + firstPixelOffset + size_t(y) * rowStride;
		HG_TRY(write_exactly(out, row, rowBytes));
		if (doubled)
			HG_TRY(write_exactly(out, row, rowBytes));
	}
	return B_OK;
}

status_t emit_index_rows(BPositionIO* out, const uint8* plane, size_t planeStride,
	size_t firstColumn, uint32 width, uint32 rowCount, bool doubled,
	const uint32 table[kColourTableCapacity], uint8* rowBuffer)
{
	for (uint32 y = 0; y < rowCount; y++) {
		indices_to_pixels(plane + size_t(y) * planeStride + firstColumn, width, rowBuffer, table);
		HG_TRY(emit_rows(out, rowBuffer, 0, 0, 1, 4 * width, doubled));
	}
	return B_OK;
}

status_t read_bitmap_header(BPositionIO* in, TranslatorBitmap* header)
{
	uint8 bytes[kBitmapHeaderSize];
	HG_TRY(read_exactly(in, bytes, sizeof bytes));
	*header = bitmap_header_from_bytes(bytes);
	return header->colors == B_RGB32 ? B_OK : B_NO_TRANSLATOR;
}
