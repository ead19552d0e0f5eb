#include "indexed_rows.h"

#include <array>
#include <cstring>
#include <new>

namespace {

constexpr size_t kMostEntries = 256;
// Open addressing over twice the most entries, so that a search ends
// after a probe or two.
constexpr uint32 kSlotBits = 9;
constexpr int16 kFreeSlot = -1;

uint32 slot_of(uint32 pixel)
{
	return (pixel * 0x9E3779B1u) >> (32 - kSlotBits);
}

}  // namespace

void IndexedRows::ExpandRow(uint32 y, uint8* row) const
{
	const uint8* index = indices.data() + size_t(y) * width;
	for (uint32 x = 0; x < width; x++, row += 4)
		std::memcpy(row, &table[index[x]], 4);
}

std::optional<IndexedRows> index_rows(const PixelRows& rows)
{
	IndexedRows indexed;
	indexed.width = rows.width;
	indexed.height = rows.height;
	try {
		indexed.table.reserve(kMostEntries);
		indexed.indices.resize(size_t(rows.width) * rows.height);
	} catch (const std::bad_alloc&) {
		return std::nullopt;
	}
	// Each slot holds a pixel and its entry, so that a pixel met before
	// is found with one look at its home slot.
	struct Slot {
		uint32 pixel;
		int16 entry;
	};
	std::array<Slot, size_t(1) << kSlotBits> slots;
	slots.fill(Slot{0, kFreeSlot});
	uint8* index = indexed.indices.data();
	for (uint32 y = 0; y < rows.height; y++) {
		const uint8* pixel = rows.Row(y);
		for (uint32 x = 0; x < rows.width; x++, pixel += 4) {
			uint32 value;
			std::memcpy(&value, pixel, 4);
			uint32 at = slot_of(value);
			// A pixel met before almost always sits in its home slot.
			if (slots[at].pixel == value && slots[at].entry != kFreeSlot) [[likely]] {
				*index++ = uint8(slots[at].entry);
				continue;
			}
			while (slots[at].entry != kFreeSlot && slots[at].pixel != value)
				at = (at + 1) % slots.size();
			if (slots[at].entry == kFreeSlot) {
				if (indexed.table.size() == kMostEntries)
					return std::nullopt;
				slots[at] = Slot{value, int16(indexed.table.size())};
				indexed.table.push_back(value);
			}
			*index++ = uint8(slots[at].entry);
		}
	}
	return indexed;
}
