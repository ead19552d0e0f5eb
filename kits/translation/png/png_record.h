// The chunks in which a PNG keeps a picture's record: its author and
// comment as UTF-8 text (iTXt "Author" and "Comment"), its position as
// an offset in pixels (oFFs) and the shape of its pixels (pHYs, in no
// particular unit).
#pragma once

#include <png.h>
#include <string>

#include "../../app/message.h"
#include "../translation_defs.h"

struct PNGRecord {
	std::string author;
	std::string comment;
	uint32 pixelWidth = 1, pixelHeight = 1;
};

// The fields a host put in the ioExtension message; those missing or out
// of range are left at their defaults.
PNGRecord png_record_from_message(const BMessage* message);

// Before png_write_info: the text chunks, oFFs when the bitmap does not
// start at 0, 0 and pHYs when its pixels are not square.
void set_record_chunks(png_structp png, png_infop info, const BRect& bounds,
	const PNGRecord& record);

// After png_read_info: the bounds of a width x height image placed at
// its oFFs offset when it gives one in pixels that a bitmap's bounds hold
// exactly; otherwise at 0, 0.
BRect bounds_from_offset(png_structp png, png_infop info, uint32 width, uint32 height);
