/*
 * Averages blocks of source pixels into a smaller bitmap stream in one forward pass. The checked
 * layout decides the new size, the new header goes out first, and each output row is then made
 * from the band of source rows read for it.
 */
#include "host/pipeline/fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "host/pipeline/bitmap_view.h"

status_t fit_bitmap(BPositionIO* in, uint32 maxSide, BPositionIO* out)
{
	BitmapLayout layout;
	HG_TRY(read_bitmap_layout(in, &layout));
	const TranslatorBitmap& header = layout.header;
	const uint64 width = layout.width;
	const uint64 height = layout.height;

	const uint64 longest = std::max(width, height);
	// With maxSide 100, 400 by 300 gets 0.25 and becomes 100 by 75.
	const double scale = longest > maxSide ? double(maxSide) / double(longest) : 1.0;
	// A very thin picture could round to nothing: 1000 by 1 at 0.1 still keeps one row.
	const uint64 newWidth = std::max<uint64>(1, uint64(std::lround(double(width) * scale)));
	const uint64 newHeight = std::max<uint64>(1, uint64(std::lround(double(height) * scale)));

	TranslatorBitmap fitted = header;
	fitted.bounds = BRect(0, 0, float(newWidth - 1), float(newHeight - 1));
	// New rows are packed, whatever padding the source rows carry.
	fitted.rowBytes = uint32(4 * newWidth);
	fitted.dataSize = uint32(fitted.rowBytes * newHeight);
	uint8 headerBytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(fitted, headerBytes);
	HG_TRY(write_exactly(out, headerBytes, sizeof headerBytes));

	// The source rows of one new row follow those of the one before, so a
	// band of them is read at a time and the picture is never held whole.
	const uint64 tallestBand = (height + newHeight - 1) / newHeight;
	std::vector<uint8> band(tallestBand * layout.rowBytes);
	std::vector<uint8> row(fitted.rowBytes);
	for (uint64 y = 0; y < newHeight; y++) {
		// Ten rows into four give 0-2, 2-5, 5-7 and 7-10: no gaps or overlaps, as sequential
		// reading needs, and none taller than tallestBand, here 3.
		const uint64 top = y * height / newHeight;
		const uint64 bottom = std::max(top + 1, (y + 1) * height / newHeight);
		HG_TRY(read_exactly(in, band.data(), (bottom - top) * layout.rowBytes));
		for (uint64 x = 0; x < newWidth; x++) {
			const uint64 left = x * width / newWidth;
			const uint64 right = std::max(left + 1, (x + 1) * width / newWidth);
			uint64 sums[3] = {0, 0, 0};
			for (uint64 sy = 0; sy < bottom - top; sy++) {
				const uint8* source = band.data() + sy * layout.rowBytes + left * 4;
				for (uint64 sx = left; sx < right; sx++, source += 4) {
					sums[0] += source[0];
					sums[1] += source[1];
					sums[2] += source[2];
				}
			}
			const uint64 count = (bottom - top) * (right - left);
			// Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
			for (uint64 channel = 0; channel < 3; channel++)
				row[x * 4 + channel] = uint8((sums[channel] + count / 2) / count);
			row[x * 4 + 3] = 0;
		}
		HG_TRY(write_exactly(out, row.data(), row.size()));
	}
	return B_OK;
}
