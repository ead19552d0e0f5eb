#include "colour_count.h"

#include <bit>
#include <memory>

uint32 count_colours(const PixelRows& rows)
{
	// One bit for each of the 2^24 colours: 2 MiB, a constant cost that a
	// hash of the colours met would pass on pictures of a million pixels.
	constexpr size_t kWords = (size_t(1) << 24) / 64;
	std::unique_ptr<uint64[]> seen(new uint64[kWords]());
	for (uint32 y = 0; y < rows.height; y++) {
		const uint8* pixel = rows.Row(y);
		for (uint32 x = 0; x < rows.width; x++, pixel += 4) {
			const uint32 colour = uint32(pixel[0]) << 16 | uint32(pixel[1]) << 8 | pixel[2];
			seen[colour >> 6] |= uint64(1) << (colour & 63);
		}
	}
	uint32 count = 0;
	for (size_t i = 0; i < kWords; i++)
		count += uint32(std::popcount(seen[i]));
	return count;
}
