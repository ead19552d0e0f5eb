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
// Four registers of four 128-bit lanes each, transposed: lane k of
// result j is lane j of row k. Two rounds of 64-bit permutes over pairs
// of registers.
HG_WITH_WIDE_PERMUTES inline void transpose_lanes(const __m512i rows[4], __m512i result[4])
{
	const __m512i firstLanes = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
	const __m512i lastLanes = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
	const __m512i lowHalves = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
	const __m512i highHalves = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
	const __m512i first01 = _mm512_permutex2var_epi64(rows[0], firstLanes, rows[1]);
	const __m512i first23 = _mm512_permutex2var_epi64(rows[2], firstLanes, rows[3]);
	const __m512i last01 = _mm512_permutex2var_epi64(rows[0], lastLanes, rows[1]);
	const __m512i last23 = _mm512_permutex2var_epi64(rows[2], lastLanes, rows[3]);
	result[0] = _mm512_permutex2var_epi64(first01, lowHalves, first23);
	result[1] = _mm512_permutex2var_epi64(first01, highHalves, first23);
	result[2] = _mm512_permutex2var_epi64(last01, lowHalves, last23);
	result[3] = _mm512_permutex2var_epi64(last01, highHalves, last23);
}

// The bytes of 16 entries grouped by their place in the pixel.
alignas(64) constexpr uint8 kBytesByPlace[64] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44,
	48, 52, 56, 60, 1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57, 61, 2, 6, 10, 14,
	18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62, 3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43,
	47, 51, 55, 59, 63};

// A whole table of 256 entries, 64 indices at a time: each byte of a
// pixel comes from two permutes over the two 128-entry halves of its
// byte plane, the half chosen by the index's top bit; the four results
// are interleaved into pixels and put back in the order of the indices.
// The planes are cut from the table anew for every run, 64 entries to a
// register of each.
HG_WITH_WIDE_PERMUTES void convert_by_wide_permutes(const uint8* indices, size_t count,
	uint8* pixels, const uint32 table[kColourTableCapacity])
{
	constexpr size_t kWideGroup = 64;
	const __m512i byPlace = _mm512_load_si512(kBytesByPlace);
	__m512i planes[4][4];  // [quarter of the table][byte of the pixel]
	for (size_t q = 0; q < 4; q++) {
		__m512i grouped[4];
		for (size_t k = 0; k < 4; k++) {
			const __m512i entries = _mm512_loadu_si512(table + 64 * q + 16 * k);
			grouped[k] = _mm512_permutex2var_epi8(entries, byPlace, entries);
		}
		transpose_lanes(grouped, planes[q]);
	}
	size_t i = 0;
	for (; i + kWideGroup <= count; i += kWideGroup) {
		const __m512i group = _mm512_loadu_si512(indices + i);
		const __mmask64 upperHalf = _mm512_movepi8_mask(group);
		__m512i bytes[4];
		for (size_t b = 0; b < 4; b++) {
			const __m512i lower = _mm512_permutex2var_epi8(planes[0][b], group, planes[1][b]);
			const __m512i upper = _mm512_permutex2var_epi8(planes[2][b], group, planes[3][b]);
			bytes[b] = _mm512_mask_blend_epi8(upperHalf, lower, upper);
		}
		// Within each 128-bit lane k, pixels 16k to 16k + 15 end up four
		// in each of the interleaved registers, in turn.
		const __m512i low01 = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
		const __m512i high01 = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
		const __m512i low23 = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
		const __m512i high23 = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
		const __m512i interleaved[4] = {_mm512_unpacklo_epi16(low01, low23),
			_mm512_unpackhi_epi16(low01, low23), _mm512_unpacklo_epi16(high01, high23),
			_mm512_unpackhi_epi16(high01, high23)};
		__m512i ordered[4];
		transpose_lanes(interleaved, ordered);
		for (size_t k = 0; k < 4; k++)
			_mm512_storeu_si512(pixels + 4 * i + 64 * k, ordered[k]);
	}
	// The wide registers are cleared on the way out: code of the older
	// encoding that runs after them would otherwise slow down (the
	// compiler leaves them as they are before a call in the tail).
	_mm256_zeroupper();
	convert_by_lookups(indices + i, count - i, pixels + 4 * i, table);
}

// For indices of any value: the wide permutes where the processor has
// them, the lookups elsewhere.
Converter choose_any_index_converter()
{
	if (has_wide_permutes())
		return convert_by_wide_permutes;
	return convert_by_lookups;
}

// Where a group's indices are all below 16, as every index of a 16-colour
// picture is, byte shuffles look up its 16 pixels at once: one shuffle
// for each byte of a pixel, from the first 16 entries laid out byte by
// byte, and the four results interleaved. From the first group with a
// larger index on, as in a picture of 256 colours, the rest of the run
// goes to the converter for any index.
HG_WITH_BYTE_SHUFFLES void convert_by_shuffles(const uint8* indices, size_t count,
	uint8* pixels, const uint32 table[kColourTableCapacity])
{
	static const Converter anyIndex = choose_any_index_converter();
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
		if (_mm_movemask_epi8(_mm_cmpeq_epi8(above15, _mm_setzero_si128())) != 0xFFFF)
			break;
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
	if (i < count)
		anyIndex(indices + i, count - i, pixels + 4 * i, table);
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
