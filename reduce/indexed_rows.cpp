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

// Each slot holds a pixel and its entry, so that a pixel met before is
// found with one look at its home slot.
struct Slot {
	uint32 pixel;
	int16 entry;
};
using Slots = std::array<Slot, size_t(1) << kSlotBits>;

// The entry of a pixel not in its home slot: in a slot further on, or
// entered now; -1 when the table is full. Kept out of the loop over the
// pixels, which then stays small, and as fast wherever it lands in the
// program.
[[gnu::noinline]] int entry_beyond_home(Slots& slots, uint32 value, std::vector<uint32>& table)
{
	uint32 at = slot_of(value);
	while (slots[at].entry != kFreeSlot && slots[at].pixel != value)
		at = (at + 1) % slots.size();
	if (slots[at].entry == kFreeSlot) {
		if (table.size() == kMostEntries)
			return -1;
		slots[at] = Slot{value, int16(table.size())};
		table.push_back(value);
	}
	return slots[at].entry;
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
	Slots slots;
	slots.fill(Slot{0, kFreeSlot});
	const uint32 width = rows.width;
	for (uint32 y = 0; y < rows.height; y++) {
		const uint8* const pixels = rows.Row(y);
		uint8* const index = indexed.indices.data() + size_t(y) * width;
		for (uint32 x = 0; x < width; x++) {
			uint32 value;
			std::memcpy(&value, pixels + 4 * size_t(x), 4);
			// A pixel met before almost always sits in its home slot.
			const Slot& home = slots[slot_of(value)];
			int entry = home.entry;
			if (home.pixel != value || entry == kFreeSlot) [[unlikely]] {
				entry = entry_beyond_home(slots, value, indexed.table);
				if (entry < 0)
					return std::nullopt;
			}
			index[x] = uint8(entry);
		}
	}
	return indexed;
}
