// Shrinking a bitmap stream to fit a square, for thumbnails: each new
// pixel is the average of the pixels it covers. Smaller images are left
// as they are; nothing is ever enlarged.
#pragma once

#include "../kits/support/position_io.h"

// Reads the bitmap stream held in in and writes the fitted stream
// to out. B_NO_TRANSLATOR when in is not a B_RGB32 bitmap stream.
status_t fit_bitmap(const MemoryIO& in, uint32 maxSide, BPositionIO* out);
