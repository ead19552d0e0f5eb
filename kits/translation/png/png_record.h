// The chunks in which a PNG keeps a picture's record: its author,
// comment and machine as text (written as UTF-8 iTXt "Author", "Comment"
// and "Source", the device that made the picture; read from any text
// chunk), its position as an offset in pixels (oFFs) and
// the shape of its pixels (pHYs, in no particular unit when written, in
// any when read).
#pragma once

#include <png.h>

#include "../picture_record.h"
#include "../translation_defs.h"
#include "png_text.h"

// Before png_write_info: the text chunks, oFFs when the bitmap does not
// start at 0, 0 and pHYs when its pixels are not square.
void set_record_chunks(png_structp png, png_infop info, const BRect& bounds,
	const PictureRecord& record);

// After png_read_info: the bounds of a width x height image placed at
// its oFFs offset when it gives one in pixels that a bitmap's bounds hold
// exactly; otherwise at 0, 0.
BRect bounds_from_offset(png_structp png, png_infop info, uint32 width, uint32 height);

// A text chunk's part in the record: the first text of each keyword counts.
void keep_record_text(const PNGText& text, PictureRecord* record);

// After png_read_info: the pixels' shape when pHYs gives it.
void read_pixel_shape(png_structp png, png_infop info, PictureRecord* record);
