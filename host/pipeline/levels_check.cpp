#include "host/pipeline/levels_check.h"

#include <array>
#include <vector>

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "reduce/channel_levels.h"
#include "host/pipeline/bitmap_view.h"
#include "host/pipeline/header_sink.h"

status_t read_checking_levels(BPositionIO* in, uint32 bits, bool* onLevels)
{
	BitmapLayout layout;
	HG_TRY(read_bitmap_layout(in, &layout));
	std::array<bool, 256> isLevel;
	for (uint32 value = 0; value < 256; value++)
		isLevel[value] = on_level(uint8(value), bits) == value;

	bool on = true;
	std::vector<uint8> row(layout.rowBytes);
	for (uint64 y = 0; y < layout.height; y++) {
		HG_TRY(read_exactly(in, row.data(), row.size()));
		// Blue, green, red; the fourth byte holds no colour.
		for (uint64 x = 0; on && x < layout.width; x++) {
			const uint8* pixel = row.data() + 4 * x;
			on = isLevel[pixel[0]] && isLevel[pixel[1]] && isLevel[pixel[2]];
		}
	}
	// Whatever follows the rows is read all the same, so that the writer
	// of the stream finishes.
	HeaderSink rest;
	HG_TRY(copy_rest(in, &rest));
	*onLevels = on;
	return B_OK;
}
