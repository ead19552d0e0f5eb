/*
 * Accepts only 32-bit bitmap headers with usable bounds and turns them into a layout, read from a
 * stream or laid over bytes in memory.
 */
#include "bitmap_view.h"

#include <cmath>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"

std::optional<BitmapLayout> bitmap_layout(const TranslatorBitmap& header)
{
	// Bounds are inclusive and truncated first: left 0.5 and right 9.9 give 10 columns.
	const double width = std::trunc(header.bounds.right) - std::trunc(header.bounds.left) + 1;
	const double height = std::trunc(header.bounds.bottom) - std::trunc(header.bounds.top) + 1;
	// The size test is negated so that NaN bounds, which fail every comparison, are refused too.
	if (header.colors != B_RGB32 || !(width >= 1 && height >= 1) || width > 1 << 30
		|| height > 1 << 30 || header.rowBytes < 4 * width)
		return std::nullopt;
	return BitmapLayout{header, uint64(width), uint64(height), header.rowBytes};
}

status_t read_bitmap_layout(BPositionIO* in, BitmapLayout* layout)
{
	uint8 bytes[kBitmapHeaderSize];
	HG_TRY(read_exactly(in, bytes, sizeof bytes));
	const std::optional<BitmapLayout> read = bitmap_layout(bitmap_header_from_bytes(bytes));
	if (!read)
		return B_NO_TRANSLATOR;
	*layout = *read;
	return B_OK;
}

std::optional<BitmapView> bitmap_view(const MemoryIO& stream)
{
	const std::vector<uint8>& bytes = stream.Contents();
	if (bytes.size() < kBitmapHeaderSize)
		return std::nullopt;
	const std::optional<BitmapLayout> layout = bitmap_layout(bitmap_header_from_bytes(bytes.data()));
	if (!layout || bytes.size() - kBitmapHeaderSize < layout->rowBytes * layout->height)
		return std::nullopt;
	// Borrows the stream's bytes, so the stream must outlive the view unchanged.
	return BitmapView{*layout, bytes.data() + kBitmapHeaderSize};
}
