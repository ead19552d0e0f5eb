#include "colour_table.h"

#include <cstring>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "byte_shuffles.h"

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

namespace {

// A group of indices is loaded before its pixels are stored; with the
// pixels 3 * count or more below, the stores still end below the next
// group.
constexpr size_t kGroup = 16;

void group_to_pixels(const uint8 group[kGroup], uint8* pixels,
	const uint32 table[kColourTableCapacity])
{
	uint32 out[kGroup];
	for (size_t k = 0; k < kGroup; k++)
		out[k] = table[group[k]];
	std::memcpy(pixels, out, sizeof out);
}

using Converter = void (*)(const uint8* indices, size_t count, uint8* pixels,
	const uint32 table[kColourTableCapacity]);

void convert_by_lookups(const uint8* indices, size_t count, uint8* pixels,
	const uint32 table[kColourTableCapacity])
{
	size_t i = 0;
	for (; i + kGroup <= count; i += kGroup) {
		uint8 group[kGroup];
		std::memcpy(group, indices + i, kGroup);
		group_to_pixels(group, pixels + 4 * i, table);
	}
	for (; i < count; i++)
		std::memcpy(pixels + 4 * i, &table[indices[i]], 4);
}

#ifdef HG_BYTE_SHUFFLES
// Where a group's indices are all below 16, as every index of a 16-colour
// picture is, byte shuffles look up its 16 pixels at once: one shuffle
// for each byte of a pixel, from the first 16 entries laid out byte by
// byte, and the four results interleaved.
HG_WITH_BYTE_SHUFFLES void convert_by_shuffles(const uint8* indices, size_t count,
	uint8* pixels, const uint32 table[kColourTableCapacity])
{
	alignas(16) uint8 bytePlanes[4][kGroup];
	for (size_t k = 0; k < kGroup; k++) {
		uint8 entry[4];
		std::memcpy(entry, &table[k], 4);
		for (size_t b = 0; b < 4; b++)
			bytePlanes[b][k] = entry[b];
	}
	const __m128i plane0 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytePlanes[0]));
	const __m128i plane1 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytePlanes[1]));
	const __m128i plane2 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytePlanes[2]));
	const __m128i plane3 = _mm_load_si128(reinterpret_cast<const __m128i*>(bytePlanes[3]));
	const __m128i highNibbles = _mm_set1_epi8(char(0xF0));
	size_t i = 0;
	for (; i + kGroup <= count; i += kGroup) {
		const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
		uint8* const out = pixels + 4 * i;
		const __m128i above15 = _mm_and_si128(group, highNibbles);
		if (_mm_movemask_epi8(_mm_cmpeq_epi8(above15, _mm_setzero_si128())) != 0xFFFF) {
			uint8 bytes[kGroup];
			_mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), group);
			group_to_pixels(bytes, out, table);
			continue;
		}
		const __m128i b0 = _mm_shuffle_epi8(plane0, group), b1 = _mm_shuffle_epi8(plane1, group);
		const __m128i b2 = _mm_shuffle_epi8(plane2, group), b3 = _mm_shuffle_epi8(plane3, group);
		const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
		const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
		__m128i* const to = reinterpret_cast<__m128i*>(out);
		_mm_storeu_si128(to, _mm_unpacklo_epi16(low01, low23));
		_mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low01, low23));
		_mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high01, high23));
		_mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high01, high23));
	}
	for (; i < count; i++)
		std::memcpy(pixels + 4 * i, &table[indices[i]], 4);
}
#endif

Converter choose_converter()
{
#ifdef HG_BYTE_SHUFFLES
	if (has_byte_shuffles())
		return convert_by_shuffles;
#endif
	return convert_by_lookups;
}

}  // namespace

void indices_to_pixels(const uint8* indices, size_t count, uint8* pixels,
	const uint32 table[kColourTableCapacity])
{
	static const Converter convert = choose_converter();
	convert(indices, count, pixels, table);
}
