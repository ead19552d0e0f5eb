#include "mag_indexed.h"

#include "../kits/support/byte_order.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int16 kNotMet = -1;

// The file's entry for each index: the table's colours taken in the order
// the image first shows them, two indices of one colour on one entry. The
// walk ends once every index of the table has been met.
bool enter_first_appearances(const uint8* indices, size_t pixelCount,
	const IndexedColours& colours, uint32 limit, MAGColourTable* table, uint8 entryOf[256])
{
	int16 met[256];
	std::fill(std::begin(met), std::end(met), kNotMet);
	uint32 metCount = 0;
	for (size_t i = 0; i < pixelCount && metCount < colours.count; i++) {
		const uint8 index = indices[i];
		if (met[index] != kNotMet) [[likely]]
			continue;
		const uint8* pixel = reinterpret_cast<const uint8*>(
			&colours.entries[index < colours.count ? index : 0]);
		const uint32 key = colour_key(pixel);
		uint32* const end = table->keys + table->used;
		const uint32* const found = std::find(table->keys, end, key);
		if (found == end) {
			if (table->used == limit)
				return false;
			table->keys[table->used++] = key;
		}
		met[index] = int16(found - table->keys);
		metCount += index < colours.count;
	}
	// Indices not met do not occur, but for those beyond the table once
	// every entry was met: they are entry 0.
	const int16 first = met[0] == kNotMet ? 0 : met[0];
	for (uint32 v = 0; v < 256; v++)
		entryOf[v] = uint8(met[v] == kNotMet ? first : met[v]);
	return true;
}

// The entries of the fixed palette, for a picture of more colours.
void enter_fixed(const IndexedColours& colours, uint32 limit, MAGColourTable* table,
	uint8 entryOf[256])
{
	use_fixed_palette(table, limit);
	for (uint32 v = 0; v < 256; v++) {
		const uint8* pixel = reinterpret_cast<const uint8*>(
			&colours.entries[v < colours.count ? v : 0]);
		entryOf[v] = table->count == 16 ? palette8_index(pixel) : palette216_index(pixel);
	}
}

// Whether the table's entries keep their indices in the file.
bool identity(const uint8 entryOf[256], uint32 count)
{
	for (uint32 v = 0; v < count; v++)
		if (entryOf[v] != v)
			return false;
	return true;
}

// Whether every index of a row names an entry of a table of count, 16
// at a time.
bool within_table(const uint8* indices, size_t width, uint32 count)
{
	if (count == 256)
		return true;
	using Lanes = uint8 __attribute__((vector_size(16)));
	Lanes most{};
	size_t x = 0;
	for (; x + sizeof(Lanes) <= width; x += sizeof(Lanes)) {
		Lanes lanes;
		std::memcpy(&lanes, indices + x, sizeof lanes);
		most = lanes > most ? lanes : most;
	}
	uint8 largest = 0;
	for (size_t lane = 0; lane < sizeof(Lanes); lane++)
		largest = std::max(largest, most[lane]);
	for (; x < width; x++)
		largest = std::max(largest, indices[x]);
	return largest < count;
}

// Two indices below 16 a byte: eight at a time, the even one of each
// pair in the high half. count is the packed bytes, a multiple of 4.
void pack_nibbles(const uint8* indices, uint8* packed, size_t count)
{
	for (size_t x = 0; x < count; x += 4) {
		const uint8* at = indices + 2 * x;
		const uint64 eight = load_le32(at) | uint64(load_le32(at + 4)) << 32;
		// Byte 2k becomes index 2k in its high half and 2k + 1 in its low
		// one; then the even bytes are gathered.
		uint64 pairs = ((eight << 4) | (eight >> 8)) & 0x00FF00FF00FF00FFull;
		pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
		pairs = (pairs | (pairs >> 16)) & 0x00000000FFFFFFFFull;
		store_le32(packed + x, uint32(pairs));
	}
}

}  // namespace

uint8* plane_from_indices(uint8* buffer, size_t bufferSize, const IndexedColours& colours,
	uint32 limit, MAGImageArea* area, MAGColourTable* table)
{
	*table = MAGColourTable{};
	table->fromImage = true;
	const size_t width = area->width;
	uint8 entryOf[256];
	if (enter_first_appearances(buffer, width * area->height, colours, limit, table, entryOf))
		table->count = table->used <= 16 ? 16 : 256;
	else
		enter_fixed(colours, limit, table, entryOf);
	set_coded_area(area, table->count);

	const size_t planeRow = mag_plane_row_bytes(area->codedWidth, table->count);
	uint8* const plane = buffer + bufferSize - planeRow * area->height;
	const size_t lead = area->left - area->alignedStart;
	const size_t trail = area->codedWidth - lead - width;
	const bool same = identity(entryOf, colours.count);
	// At 16 colours a row is laid out one index a byte first and then
	// packed two to a byte, the even column in the high half.
	std::vector<uint8> line(table->count == 16 ? area->codedWidth : 0);
	for (uint32 y = 0; y < area->height; y++) {
		const uint8* in = buffer + y * width;
		uint8* row = table->count == 16 ? line.data() : plane + y * planeRow;
		std::memset(row, 0, lead);
		if (same && within_table(in, width, colours.count))
			std::memcpy(row + lead, in, width);
		else
			for (size_t x = 0; x < width; x++)
				row[lead + x] = entryOf[in[x]];
		std::memset(row + lead + width, 0, trail);
		if (table->count == 16)
			pack_nibbles(line.data(), plane + y * planeRow, planeRow);
	}
	return plane;
}
