// Enlarging a bitmap stream by a whole factor for pixel art: every pixel
// becomes a square of factor x factor pixels of its own colour (nearest
// neighbour), so edges stay sharp and no colour is added; a picture of
// at most 256 colours stays one. The position grows with the picture.
#pragma once

#include "kits/support/position_io.h"

// The largest factor --scale takes.
constexpr uint32 kLargestScale = 64;

// Reads a bitmap stream from in and writes the enlarged one to out, a row
// at a time, so that only one row of each is held. B_NO_TRANSLATOR when
// in is not a B_RGB32 bitmap stream, B_BAD_VALUE when the
// enlarged one would be larger than a bitmap stream can be (its data size
// is a 32-bit number), or the streams' failure.
status_t scale_bitmap(uint32 factor, BPositionIO* in, BPositionIO* out);
