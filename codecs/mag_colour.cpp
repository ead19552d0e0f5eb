#include "mag_colour.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32 colour_key_of(uint32 blue, uint32 green, uint32 red)
{
	return (blue << 24) | (green << 16) | (red << 8);
}

// Entry n has each of blue (4), green (2) and red (1) full when its bit
// of n is set.
constexpr std::array<uint32, 8> kPalette8 = [] {
	std::array<uint32, 8> palette{};
	for (uint32 n = 0; n < 8; n++)
		palette[n] = colour_key_of(n & 4 ? 255 : 0, n & 2 ? 255 : 0, n & 1 ? 255 : 0);
	return palette;
}();

// Entry 36a + 6b + c has blue 51a, green 51b and red 51c.
constexpr std::array<uint32, 216> kPalette216 = [] {
	std::array<uint32, 216> palette{};
	for (uint32 n = 0; n < 216; n++)
		palette[n] = colour_key_of(51 * (n / 36), 51 * (n / 6 % 6), 51 * (n % 6));
	return palette;
}();

// The colours met so far, found by key in open addressing over sixteen
// times as many slots as there can be colours: a lookup seldom probes a
// second slot, however many colours the table holds, and it gives the
// entry a search of the table from entry 0 would find. 20 KiB, on the
// stack for the length of the count.
constexpr uint32 kSlotBits = 12;
constexpr uint32 kSlotCount = 1u << kSlotBits;
static_assert(kSlotCount >= 16 * kMAGMaxColours);

struct ColourLookup {
	// A key with its low bit set (keys end in a zero byte), so that 0
	// marks an empty slot even for black.
	uint32 taggedKey[kSlotCount] = {};
	uint8 entry[kSlotCount] = {};
};

constexpr int kTableFull = -1;

inline uint32 home_slot(uint32 key)
{
	return (key * 0x9E3779B1u) >> (32 - kSlotBits);
}

int find_or_enter(ColourLookup* lookup, MAGColourTable* table, uint32 limit, uint32 key)
{
	const uint32 tagged = key | 1;
	uint32 slot = home_slot(key);
	for (;; slot = (slot + 1) & (kSlotCount - 1)) {
		if (lookup->taggedKey[slot] == tagged)
			return lookup->entry[slot];
		if (lookup->taggedKey[slot] == 0)
			break;
	}
	if (table->used == limit)
		return kTableFull;
	lookup->taggedKey[slot] = tagged;
	lookup->entry[slot] = uint8(table->used);
	table->keys[table->used] = key;
	return int(table->used++);
}

template <size_t N>
void use_palette(MAGColourTable* table, const std::array<uint32, N>& palette, uint32 count)
{
	for (uint32 n = 0; n < kMAGMaxColours; n++)
		table->keys[n] = n < N ? palette[n] : 0;
	table->used = N;
	table->count = count;
	table->fromImage = false;
}

// Writes one row of the plane backwards, ending at *out: the padding
// right of the image, the image's pixels (consumed backwards from *in),
// the padding left of it. At 16 colours an odd column starts a byte and
// the even column to its left fills its high nibble.
template <bool kNibbles, typename IndexOf>
void fill_row(uint8** out, const uint8** in, const MAGImageArea& area, uint32 rightPadding,
	IndexOf index_of)
{
	uint8* o = *out;
	const uint8* p = *in;
	uint32 pending = 0;
	bool lowHalfDone = false;
	auto store = [&](uint32 index) {
		if constexpr (kNibbles) {
			if (lowHalfDone)
				*--o = uint8((index << 4) | pending);
			else
				pending = index;
			lowHalfDone = !lowHalfDone;
		} else {
			*--o = uint8(index);
		}
	};
	for (uint32 i = 0; i < rightPadding; i++)
		store(0);
	uint32 i = 0;
	if (kNibbles && lowHalfDone && i < area.width) {
		p -= 4;
		store(index_of(p));
		i++;
	}
	// With no half-filled byte pending, eight pixels give whole bytes of
	// the plane, stored in one piece. All eight are read before anything
	// is stored, and the stores end where the per-pixel walk would have
	// ended, so they still never reach a pixel not yet read.
	constexpr uint32 kGroup = 8;
	for (; i + kGroup <= area.width; i += kGroup) {
		p -= 4 * kGroup;
		uint8 group[kGroup];
		for (uint32 k = 0; k < kGroup; k++)
			group[k] = uint8(index_of(p + 4 * k));
		if constexpr (kNibbles) {
			uint8 bytes[kGroup / 2];
			for (uint32 k = 0; k < kGroup / 2; k++)
				bytes[k] = uint8((group[2 * k] << 4) | group[2 * k + 1]);
			o -= sizeof bytes;
			std::memcpy(o, bytes, sizeof bytes);
		} else {
			o -= sizeof group;
			std::memcpy(o, group, sizeof group);
		}
	}
	for (; i < area.width; i++) {
		p -= 4;
		store(index_of(p));
	}
	for (uint32 x = area.alignedStart; x < area.left; x++)
		store(0);
	*out = o;
	*in = p;
}

template <bool kNibbles, typename IndexOf>
uint8* fill_plane(uint8* buffer, size_t bufferSize, const MAGImageArea& area, IndexOf index_of)
{
	uint8* out = buffer + bufferSize;
	const uint8* in = buffer + 4 * size_t(area.width) * area.height;
	const uint32 rightPadding = area.alignedStart + area.codedWidth - 1 - area.right;
	for (uint32 row = 0; row < area.height; row++)
		fill_row<kNibbles>(&out, &in, area, rightPadding, index_of);
	return out;
}

// While the table comes from the image, count_colours has left each
// pixel's entry in its fourth byte.
template <bool kNibbles>
uint8* fill_plane_from(uint8* buffer, size_t bufferSize, const MAGImageArea& area,
	const MAGColourTable& table)
{
	if (table.fromImage)
		return fill_plane<kNibbles>(buffer, bufferSize, area, [](const uint8* p) { return p[3]; });
	if (table.count == 16)
		return fill_plane<kNibbles>(buffer, bufferSize, area, palette8_index);
	return fill_plane<kNibbles>(buffer, bufferSize, area, palette216_index);
}

// Enters the colours in order of first appearance. While the table comes
// from the image, each pixel's entry is left in its fourth byte, which
// carries no colour, so the plane needs no second lookup. Only the
// image's pixels count: the padding of the coded area takes index 0,
// whatever colour that is, so black is no colour of the image unless a
// pixel has it, and an image that fits the limit keeps its own colours.
void count_colours(uint8* pixels, size_t pixelCount, uint32 limit, MAGColourTable* table)
{
	*table = MAGColourTable{};
	table->fromImage = true;
	ColourLookup lookup;

	// Every pixel is looked up, even one that repeats its left neighbour:
	// a colour met before almost always sits in its home slot, and that
	// test costs less than a guess that fails on every other pixel of a
	// noisy picture.
	bool fits = true;
	for (size_t i = 0; i < pixelCount; i++) {
		uint8* pixel = pixels + 4 * i;
		const uint32 key = colour_key(pixel);
		const uint32 slot = home_slot(key);
		int entry;
		if (lookup.taggedKey[slot] == (key | 1)) [[likely]] {
			entry = lookup.entry[slot];
		} else {
			entry = find_or_enter(&lookup, table, limit, key);
			if (entry == kTableFull) {
				fits = false;
				break;
			}
		}
		pixel[3] = uint8(entry);
	}

	if (!fits)
		use_fixed_palette(table, limit);
	else
		table->count = table->used <= 16 ? 16 : 256;
}

}  // namespace

void use_fixed_palette(MAGColourTable* table, uint32 limit)
{
	if (limit == 16)
		use_palette(table, kPalette8, 16);
	else
		use_palette(table, kPalette216, 256);
}

uint8* reduce_colours(uint8* buffer, size_t bufferSize, uint32 limit, MAGImageArea* area,
	MAGColourTable* table)
{
	count_colours(buffer, size_t(area->width) * area->height, limit, table);
	set_coded_area(area, table->count);
	if (table->count == 256)
		return fill_plane_from<false>(buffer, bufferSize, *area, *table);
	return fill_plane_from<true>(buffer, bufferSize, *area, *table);
}
