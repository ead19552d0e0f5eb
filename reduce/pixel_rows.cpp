/*
 * Checks a bitmap stream's header and gives a view of the pixels behind it; they are not copied,
 * so the stream's memory must outlive the view.
 */
#include "pixel_rows.h"

#include "../kits/translation/bitmap_header.h"

std::optional<PixelRows> pixel_rows_of_stream(std::vector<uint8>& stream)
{
	return pixel_rows_of_stream(stream.data(), stream.size());
}

std::optional<PixelRows> pixel_rows_of_stream(uint8* stream, size_t size)
{
	// Comes first because the subtraction below would wrap around for a shorter stream.
	if (size < kBitmapHeaderSize)
		return std::nullopt;
	const TranslatorBitmap header = bitmap_header_from_bytes(stream);
	BitmapGeometry geometry;
	if (header.colors != B_RGB32 || !bitmap_geometry(header, &geometry)
		|| size - kBitmapHeaderSize < size_t(header.dataSize))
		return std::nullopt;
	return PixelRows{stream + kBitmapHeaderSize, geometry.width, geometry.height,
		geometry.rowBytes};
}
