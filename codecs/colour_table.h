// Colour tables as MAKI and MAG files store them, three bytes an entry
// (green, red, blue), and the step both readers end with: colour indices
// turned into B_RGB32 pixels.
#pragma once

#include "../kits/support/position_io.h"
#include "reason.h"

// Every index value a byte can hold has an entry, so that no index read
// from a file can reach outside the table; entries the file does not
// define stay black.
constexpr size_t kColourTableCapacity = 256;

// Reads count entries (at most kColourTableCapacity) into table as
// B_RGB32 pixels: blue, green, red and 0 in memory order.
CodecResult read_colour_table(BPositionIO* in, uint32 table[kColourTableCapacity], size_t count);

// Turns count colour indices into count B_RGB32 pixels. The pixels may
// lie below the indices in the same buffer, as long as
// pixels + 3 * count <= indices: every store then ends below the indices
// still to be read.
void indices_to_pixels(const uint8* indices, size_t count, uint8* pixels,
	const uint32 table[kColourTableCapacity]);
