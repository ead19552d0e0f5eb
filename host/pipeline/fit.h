// Shrinking a bitmap stream to fit a square, for thumbnails: each new
// pixel is the average of the pixels it covers. Smaller images are left
// as they are; nothing is ever enlarged.
#pragma once

#include "kits/support/position_io.h"

// Reads a bitmap stream from in and writes the fitted stream to out, a
// band of source rows at a time. B_NO_TRANSLATOR when in is not a B_RGB32
// bitmap stream or ends before its rows do, or the streams' failure.
status_t fit_bitmap(BPositionIO* in, uint32 maxSide, BPositionIO* out);
