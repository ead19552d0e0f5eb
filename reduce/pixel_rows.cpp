#include "pixel_rows.h"

#include <cmath>

#include "../kits/translation/bitmap_header.h"

std::optional<PixelRows> pixel_rows_of_stream(std::vector<uint8>& stream)
{
	if (stream.size() < kBitmapHeaderSize)
		return std::nullopt;
	const TranslatorBitmap header = bitmap_header_from_bytes(stream.data());
	const double width = std::trunc(header.bounds.right) - std::trunc(header.bounds.left) + 1;
	const double height = std::trunc(header.bounds.bottom) - std::trunc(header.bounds.top) + 1;
	if (header.colors != B_RGB32 || !(width >= 1 && height >= 1) || width > 65536
		|| height > 65536)
		return std::nullopt;
	PixelRows rows{stream.data() + kBitmapHeaderSize, uint32(width), uint32(height),
		header.rowBytes};
	if (rows.rowBytes < 4 * size_t(rows.width)
		|| stream.size() - kBitmapHeaderSize < rows.rowBytes * (rows.height - 1) + 4 * rows.width)
		return std::nullopt;
	return rows;
}
