/*
 * Parses the leading header and checks it in one place, so a caller holding a header and one
 * holding a stream get the same verdict.
 */
#include "host/pipeline/bitmap_view.h"

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "kits/translation/bitmap_header.h"

std::optional<BitmapLayout> bitmap_layout(const TranslatorBitmap& header)
{
	const std::optional<BitmapGeometry> geometry = bounds_geometry(header.bounds);
	// Widened to 64 bits so the product cannot wrap; a width of 3 needs 12 bytes, and longer,
	// padded rows pass.
	if (header.colors != B_RGB32 || !geometry || header.rowBytes < 4 * uint64(geometry->width))
		return std::nullopt;
	return BitmapLayout{header, geometry->width, geometry->height, header.rowBytes};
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
