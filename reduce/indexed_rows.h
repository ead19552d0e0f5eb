// A picture of few distinct pixels held in a quarter of the room: a
// table of at most 256 pixels, all four bytes of each (the one without
// colour too, so that every byte comes back as it was), and one byte a
// pixel naming its entry. Rows are expanded back one at a time.
#pragma once

#include <optional>
#include <vector>

#include "pixel_rows.h"

struct IndexedRows {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint32> table;   // pixels as their four bytes lie in memory
	std::vector<uint8> indices;  // width × height, row after row

	// Writes the 4 × width bytes of row y's pixels.
	void ExpandRow(uint32 y, uint8* row) const;
};

// The pixels of rows as a table and indices, or nothing when they hold
// more than 256 distinct pixels or the room for the indices is lacking.
std::optional<IndexedRows> index_rows(const PixelRows& rows);
