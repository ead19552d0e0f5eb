// A picture of few distinct pixels held in a quarter of the room: a
// table of at most 256 pixels, all four bytes of each (the one without
// colour too, so that every byte comes back as it was), and one byte a
// pixel naming its entry. Rows are expanded back one at a time.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "../kits/support/huge_pages.h"
#include "pixel_rows.h"

// Bytes that are not cleared when the vector grows (every index is
// written before it is read), on huge pages where the system has them.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
	T* allocate(size_t count)
	{
		T* room = std::allocator<T>::allocate(count);
		prefer_huge_pages(room, count * sizeof(T));
		return room;
	}
	template <typename U>
	struct rebind {
		using other = UnclearedAllocator<U>;
	};
	UnclearedAllocator() = default;
	template <typename U>
	UnclearedAllocator(const UnclearedAllocator<U>&) {}
	template <typename U>
	void construct(U* p) { ::new (static_cast<void*>(p)) U; }
	template <typename U, typename... Args>
	void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using IndexPlane = std::vector<uint8, UnclearedAllocator<uint8>>;

struct IndexedRows {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint32> table;   // pixels as their four bytes lie in memory
	IndexPlane indices;  // width × height, row after row

	// Writes the 4 × width bytes of row y's pixels.
	void ExpandRow(uint32 y, uint8* row) const;
};

// The pixels of rows as a table and indices, or nothing when they hold
// more than 256 distinct pixels or the room for the indices is lacking.
std::optional<IndexedRows> index_rows(const PixelRows& rows);
