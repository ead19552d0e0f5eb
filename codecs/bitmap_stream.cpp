#include "bitmap_stream.h"

#include <cstring>

#include "../kits/support/byte_order.h"
#include "../ui/settings.h"
#include "colour_table.h"
#include "status.h"
#include "stream_io.h"

static void store_be_float(uint8* p, float value)
{
	float big = host_to_be_float(value);
	std::memcpy(p, &big, 4);
}

static float load_be_float(const uint8* p)
{
	float big;
	std::memcpy(&big, p, 4);
	return be_float_to_host(big);
}

void bitmap_header_to_bytes(const TranslatorBitmap& header, uint8 bytes[kBitmapHeaderSize])
{
	store_be32(bytes + 0, header.magic);
	store_be_float(bytes + 4, header.bounds.left);
	store_be_float(bytes + 8, header.bounds.top);
	store_be_float(bytes + 12, header.bounds.right);
	store_be_float(bytes + 16, header.bounds.bottom);
	store_be32(bytes + 20, header.rowBytes);
	store_be32(bytes + 24, header.colors);
	store_be32(bytes + 28, header.dataSize);
}

TranslatorBitmap bitmap_header_from_bytes(const uint8 bytes[kBitmapHeaderSize])
{
	TranslatorBitmap header;
	header.magic = load_be32(bytes + 0);
	header.bounds.left = load_be_float(bytes + 4);
	header.bounds.top = load_be_float(bytes + 8);
	header.bounds.right = load_be_float(bytes + 12);
	header.bounds.bottom = load_be_float(bytes + 16);
	header.rowBytes = load_be32(bytes + 20);
	header.colors = color_space(load_be32(bytes + 24));
	header.dataSize = load_be32(bytes + 28);
	return header;
}

bool doubling_decision(bool has200LineFlag)
{
	return has200LineFlag && rmode.load(std::memory_order_relaxed) > 0;
}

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
	const uint32 table[256], uint8* rowBuffer)
{
	const size_t rowBytes = 4 * size_t(width);
	for (uint32 y = 0; y < rowCount; y++) {
		indices_to_pixels(plane + size_t(y) * planeStride + firstColumn, width, rowBuffer, table);
		HG_TRY(write_exactly(out, rowBuffer, rowBytes));
		if (doubled)
			HG_TRY(write_exactly(out, rowBuffer, rowBytes));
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
