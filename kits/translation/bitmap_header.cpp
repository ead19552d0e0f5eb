#include "bitmap_header.h"

#include <cstring>

#include "../support/byte_order.h"
#include "../support/stream_io.h"
#include "../support/try.h"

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

status_t begin_bitmap_stream(const TranslatorBitmap& header, BPositionIO* out)
{
	HG_TRY(set_output_size(out, kBitmapHeaderSize + uint64(header.dataSize)));
	uint8 bytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(header, bytes);
	return write_exactly(out, bytes, sizeof bytes);
}
