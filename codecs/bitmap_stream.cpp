/*
 * Carries pixels between the codecs and the bitmap stream. A reader has its output header filled
 * in and sent first, then passes its index plane on to be written as pixels row by row. The writer
 * goes the other way and begins by parsing a header from its input.
 */
#include "bitmap_stream.h"

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"

CodecResult begin_reader_output(BPositionIO* out, uint32 left, uint32 top, uint32 width,
	uint32 height, bool doubled, TranslatorBitmap* header)
{
	// Widened before multiplying: in 32 bits a width of 0x40000000 would make rowBytes 0 and pass
	// the size check below.
	const uint64 rows = doubled ? 2 * uint64(height) : uint64(height);
	const uint64 rowBytes = 4 * uint64(width);
	const uint64 dataSize = rowBytes * rows;
	if (dataSize > UINT32_MAX)
		return refused(Reason::kImageTooLarge);
	const uint64 firstRow = doubled ? 2 * uint64(top) : uint64(top);
	header->magic = B_TRANSLATOR_BITMAP;
	// Bounds are inclusive, hence the - 1: top 10 and height 5, doubled, give rows 20 to 29.
	header->bounds = BRect(float(left), float(firstRow), float(uint64(left) + width - 1),
		float(firstRow + rows - 1));
	header->rowBytes = uint32(rowBytes);
	header->colors = B_RGB32;
	header->dataSize = uint32(dataSize);
	return short_means(Reason::kOutputShort, begin_bitmap_stream(*header, out));
}

CodecResult emit_index_rows(BPositionIO* out, const uint8* plane, size_t planeStride,
	size_t firstColumn, uint32 width, uint32 rowCount, bool doubled,
	const uint32 table[kColourTableCapacity], uint8* rowBuffer)
{
	const size_t rowBytes = 4 * size_t(width);
	for (uint32 y = 0; y < rowCount; y++) {
		indices_to_pixels(plane + size_t(y) * planeStride + firstColumn, width, rowBuffer, table);
		for (int copy = 0; copy < (doubled ? 2 : 1); copy++)
			HG_TRY(short_means(Reason::kOutputShort, write_exactly(out, rowBuffer, rowBytes)));
	}
	return CodecResult{};
}

CodecResult read_bitmap_header(BPositionIO* in, TranslatorBitmap* header, bool indexed)
{
	uint8 bytes[kBitmapHeaderSize];
	HG_TRY(short_means(Reason::kEndsInHeader, read_exactly(in, bytes, sizeof bytes)));
	*header = bitmap_header_from_bytes(bytes);
	const bool accepted = header->colors == B_RGB32 || (indexed && header->colors == B_CMAP8);
	return accepted ? CodecResult{} : refused(Reason::kNotRGB32);
}
