// The two directions of the PNG translator. Both read and write their
// streams forwards from where they stand and return a status: a stream's
// own error unchanged, B_NO_MEMORY when the heap runs out, and
// B_NO_TRANSLATOR for data that is short, damaged or not what it claims.
#pragma once

#include "../../support/position_io.h"
#include "png_record.h"

// Any PNG (every colour type, depth and interlacing) into a B_RGB32
// bitmap stream; transparency is dropped, 16-bit samples are scaled. An
// oFFs offset in pixels places the bitmap's bounds. With record, the
// picture's record is read too, from the chunks before the image data and
// those after it; of a damaged file, as far as it was read.
status_t DecodePNG(BPositionIO* in, BPositionIO* out, PictureRecord* record = nullptr);

// A B_RGB32 bitmap stream into a PNG: indexed when the image has at most
// 256 colours, RGB otherwise, with the record's chunks and the bounds'
// offset.
status_t EncodePNG(BPositionIO* in, BPositionIO* out,
	const PictureRecord& record = PictureRecord());
