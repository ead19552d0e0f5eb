// The MAG writer's encoding and output: a unit flag for every pixel
// unit, the flag deltas packed into flag A and flag B, the literal units
// as pixel data, and the file written in its layout.
#pragma once

#include "../kits/support/position_io.h"
#include "mag_colour.h"
#include "mag_record.h"
#include "reason.h"

// The three compressed areas, each with its pad byte when its length is
// odd, as they lie in the front of the work buffer.
struct MAGAreas {
	const uint8* flagA;
	size_t flagASize;
	const uint8* flagB;
	size_t flagBSize;
	const uint8* pixels;
	size_t pixelSize;
};

// Encodes the index plane (at plane, over the coded area of area at
// colourCount) in the front of the work buffer. With N the pixels of the
// 8-aligned coded area (the buffer holds 4N bytes), flag A is built from
// byte 0, flag B from byte N/2, the pixel data from byte N and the unit
// flags from byte 2N; each has room for its worst case, and none reaches
// the plane, which starts at byte 3N or later.
MAGAreas encode_mag_areas(uint8* buffer, const uint8* plane, const MAGImageArea& area,
	uint32 colourCount);

// Writes prologue, header, colour table (converting the table to its
// file form in place) and the three areas, each in one call, with the
// output's size set after the header.
CodecResult write_mag_file(BPositionIO* out, const MAGImageArea& area, MAGColourTable* table,
	const MAGAreas& areas, const MAGRecord& record);
