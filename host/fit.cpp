/*
 * Shrinks a bitmap by averaging blocks of its pixels. bitmap_view checks the input and supplies
 * its layout and pixels; the new size is worked out from those, and then the header and the rows
 * go to out in order, with a single output row held in memory. A failed write ends the work at
 * once, with out left incomplete.
 */
#include "fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "bitmap_view.h"

status_t fit_bitmap(const MemoryIO& in, uint32 maxSide, BPositionIO* out)
{
	const std::optional<BitmapView> view = bitmap_view(in);
	if (!view)
		return B_NO_TRANSLATOR;
	const TranslatorBitmap& header = view->layout.header;
	const uint64 width = view->layout.width;
	const uint64 height = view->layout.height;
	const uint8* pixels = view->pixels;

	const uint64 longest = std::max(width, height);
	// One scale serves both sides, which keeps the proportions: 640x400 with maxSide 160 gives
	// 0.25, so 160x100.
	const double scale = longest > maxSide ? double(maxSide) / double(longest) : 1.0;
	// A very thin image would round to nothing: 1000x1 at 0.1 gives a height of 0, which is raised
	// to 1.
	const uint64 newWidth = std::max<uint64>(1, uint64(std::lround(double(width) * scale)));
	const uint64 newHeight = std::max<uint64>(1, uint64(std::lround(double(height) * scale)));

	TranslatorBitmap fitted = header;
	// Bounds are inclusive, so a width of 160 ends at 159.
	fitted.bounds = BRect(0, 0, float(newWidth - 1), float(newHeight - 1));
	fitted.rowBytes = uint32(4 * newWidth);
	fitted.dataSize = uint32(fitted.rowBytes * newHeight);
	uint8 headerBytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(fitted, headerBytes);
	HG_TRY(write_exactly(out, headerBytes, sizeof headerBytes));

	std::vector<uint8> row(fitted.rowBytes);
	for (uint64 y = 0; y < newHeight; y++) {
		const uint64 top = y * height / newHeight;
		// The blocks meet without gap or overlap: 5 rows shrunk to 2 are split into rows 0-1 and
		// 2-4. Each block has at least one row, so count below is never 0.
		const uint64 bottom = std::max(top + 1, (y + 1) * height / newHeight);
		for (uint64 x = 0; x < newWidth; x++) {
			const uint64 left = x * width / newWidth;
			const uint64 right = std::max(left + 1, (x + 1) * width / newWidth);
			uint64 sums[3] = {0, 0, 0};
			for (uint64 sy = top; sy < bottom; sy++) {
				const uint8* source = pixels + sy * header.rowBytes + left * 4;
				for (uint64 sx = left; sx < right; sx++, source += 4) {
					sums[0] += source[0];
					sums[1] += source[1];
					sums[2] += source[2];
				}
			}
			const uint64 count = (bottom - top) * (right - left);
			// Adding half the count rounds to the nearest value: a sum of 7 over 2 pixels gives 4,
			// not 3.
			for (uint64 channel = 0; channel < 3; channel++)
				row[x * 4 + channel] = uint8((sums[channel] + count / 2) / count);
			row[x * 4 + 3] = 0;
		}
		HG_TRY(write_exactly(out, row.data(), row.size()));
	}
	return B_OK;
}
