#include "pixel_rows.h"

#include "../kits/translation/bitmap_header.h"

std::optional<PixelRows> pixel_rows_of_stream(std::vector<uint8>& stream)
{
	if (stream.size() < kBitmapHeaderSize)
		return std::nullopt;
	const TranslatorBitmap header = bitmap_header_from_bytes(stream.data());
	BitmapGeometry geometry;
	if (header.colors != B_RGB32 || !bitmap_geometry(header, &geometry)
		|| stream.size() - kBitmapHeaderSize < size_t(header.dataSize))
		return std::nullopt;
	return PixelRows{stream.data() + kBitmapHeaderSize, geometry.width, geometry.height,
		geometry.rowBytes};
}
