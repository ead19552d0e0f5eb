// A picture handed to the MAG writer as one byte a pixel naming an entry
// of its colour table, as a host hands over a picture whose colours it
// has counted or chosen already: the writer takes these colours as it
// would take the same picture's pixels, so the file is the same, without
// expanding the picture to four bytes a pixel and counting it again.
#pragma once

#include "mag_colour.h"
#include "mag_geometry.h"

// The colour table of such a picture: B_RGB32 pixels as their four bytes
// lie in memory, 1 to 256 entries. An index beyond them is entry 0.
struct IndexedColours {
	const uint32* entries;
	uint32 count;
};

// From the image's indices, packed at the start of the work buffer (width
// bytes a row), builds the table as the writer builds it from pixels
// (the colours in order of first appearance, or the fixed palette when
// there are more than limit) and the index plane over the coded area in
// the last bytes of the buffer, with index 0 outside the image. The
// chosen count sets the coded area. Returns the plane's start.
uint8* plane_from_indices(uint8* buffer, size_t bufferSize, const IndexedColours& colours,
	uint32 limit, MAGImageArea* area, MAGColourTable* table);
