// What a report tells of a picture: its size and how many different
// colours it has, seen as its bitmap stream passes between translators.
#pragma once

#include "kits/support/position_io.h"

struct PictureFacts {
	uint32 width = 0;
	uint32 height = 0;
	uint32 colours = 0;
};

// Copies the bitmap stream from in to out unchanged, a row at a time, and
// describes the picture in facts. B_NO_TRANSLATOR when in is not a B_RGB32
// bitmap stream, or the streams' failure.
status_t pass_and_describe(BPositionIO* in, BPositionIO* out, PictureFacts* facts);
