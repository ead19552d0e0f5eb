#include "colour_table.h"

#include <cstring>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"

CodecResult read_colour_table(BPositionIO* in, uint32 table[kColourTableCapacity], size_t count)
{
	std::memset(table, 0, kColourTableCapacity * sizeof table[0]);
	uint8* bytes = reinterpret_cast<uint8*>(table);
	HG_TRY(short_means(Reason::kEndsInColourTable, read_exactly(in, bytes, 3 * count)));
	// Widened in place from the last entry down: entry i is read from
	// bytes 3i to 3i + 2 before anything is stored at 4i or above.
	for (size_t i = count; i-- > 0;) {
		const uint8* entry = bytes + 3 * i;
		const uint8 pixel[4] = {entry[2], entry[0], entry[1], 0};
		std::memcpy(bytes + 4 * i, pixel, 4);
	}
	return CodecResult{};
}

void indices_to_pixels(const uint8* indices, size_t count, uint8* pixels,
	const uint32 table[kColourTableCapacity])
{
	// A group of indices is loaded before its pixels are stored; with the
	// pixels 3 * count or more below, the stores still end below the next
	// group.
	constexpr size_t kGroup = 16;
	size_t i = 0;
	for (; i + kGroup <= count; i += kGroup) {
		uint8 group[kGroup];
		std::memcpy(group, indices + i, kGroup);
		uint32 out[kGroup];
		for (size_t k = 0; k < kGroup; k++)
			out[k] = table[group[k]];
		std::memcpy(pixels + 4 * i, out, sizeof out);
	}
	for (; i < count; i++)
		std::memcpy(pixels + 4 * i, &table[indices[i]], 4);
}
