/*
 * Enlarges a bitmap stream by repeating pixels along each row and then repeating the row. The new
 * header goes out first, and then each source row is read, widened once and written factor times.
 */
#include "host/pipeline/scale.h"

#include <vector>

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "host/pipeline/bitmap_view.h"

namespace {

// One source row, widened: each pixel repeated factor times.
void widen_row(const uint8* source, uint64 width, uint32 factor, uint8* row)
{
	for (uint64 x = 0; x < width; x++, source += 4) {
		for (uint32 copy = 0; copy < factor; copy++, row += 4) {
			row[0] = source[0];
			row[1] = source[1];
			row[2] = source[2];
			row[3] = source[3];
		}
	}
}

}  // namespace

status_t scale_bitmap(uint32 factor, BPositionIO* in, BPositionIO* out)
{
	BitmapLayout layout;
	HG_TRY(read_bitmap_layout(in, &layout));
	if (factor == 0)
		return B_BAD_VALUE;
	const uint64 newWidth = layout.width * factor;
	const uint64 newHeight = layout.height * factor;
	const uint64 rowBytes = 4 * newWidth;
	// Tested before the header is built, because rowBytes and dataSize are narrowed to 32 bits
	// there.
	if (rowBytes * newHeight > UINT32_MAX)
		return B_BAD_VALUE;

	TranslatorBitmap scaled = layout.header;
	// The signed 64-bit product keeps a negative position negative.
	const float left = float(int64(layout.header.bounds.left) * factor);
	const float top = float(int64(layout.header.bounds.top) * factor);
	// Bounds include their last pixel: a left of 5 and a width of 3 at factor 2 give 10 to 15,
	// which is 6 pixels.
	scaled.bounds = BRect(left, top, left + float(newWidth - 1), top + float(newHeight - 1));
	scaled.rowBytes = uint32(rowBytes);
	scaled.dataSize = uint32(rowBytes * newHeight);
	uint8 headerBytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(scaled, headerBytes);
	HG_TRY(write_exactly(out, headerBytes, sizeof headerBytes));

	std::vector<uint8> source(layout.rowBytes);
	std::vector<uint8> row(rowBytes);
	for (uint64 y = 0; y < layout.height; y++) {
		HG_TRY(read_exactly(in, source.data(), source.size()));
		widen_row(source.data(), layout.width, factor, row.data());
		for (uint32 copy = 0; copy < factor; copy++)
			HG_TRY(write_exactly(out, row.data(), row.size()));
	}
	return B_OK;
}
