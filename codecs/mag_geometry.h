// Where an image lies in a MAG file and which columns its compressed
// data covers (the letters are those of mag_format.h).
#pragma once

#include "../kits/support/support_defs.h"

// K: the pixels of one pixel unit of two bytes.
constexpr uint32 mag_unit_pixels(uint32 colourCount)
{
	return colourCount == 256 ? 2 : 4;
}

// The coded area widens the image to whole flag bytes: its columns run
// from a multiple of 8 (16 colours) or 4 (256 colours) to the column
// just before the next one.
constexpr uint32 mag_column_alignment_mask(uint32 colourCount)
{
	return colourCount == 256 ? 3 : 7;
}

// Xa, from the image's left column.
constexpr uint32 mag_aligned_start(uint32 left, uint32 colourCount)
{
	return left & ~mag_column_alignment_mask(colourCount);
}

// W, from the image's left and right columns.
constexpr uint32 mag_coded_width(uint32 left, uint32 right, uint32 colourCount)
{
	return (right | mag_column_alignment_mask(colourCount)) - mag_aligned_start(left, colourCount)
		+ 1;
}

struct MAGImageArea {
	// The image's own bounds, inclusive, each below 65536.
	uint32 left = 0, top = 0, right = 0, bottom = 0;
	uint32 width = 0, height = 0;
	// The coded area of the colour count in force.
	uint32 alignedStart = 0;
	uint32 codedWidth = 0;
	// The coded width under the 16-colour rule, which sizes the writer's
	// work buffer whatever count is chosen later.
	uint32 codedWidth8 = 0;
};

inline void set_coded_area(MAGImageArea* area, uint32 colourCount)
{
	area->alignedStart = mag_aligned_start(area->left, colourCount);
	area->codedWidth = mag_coded_width(area->left, area->right, colourCount);
}

// The area of an image with ordered bounds, coded at 16 colours until the
// colour count is settled.
inline MAGImageArea mag_image_area(uint32 left, uint32 top, uint32 right, uint32 bottom)
{
	MAGImageArea area;
	area.left = left;
	area.top = top;
	area.right = right;
	area.bottom = bottom;
	area.width = right - left + 1;
	area.height = bottom - top + 1;
	set_coded_area(&area, 16);
	area.codedWidth8 = area.codedWidth;
	return area;
}
