// Whether a picture's colours already stand on the levels of an old
// machine's palette, so that putting them there would change nothing.
#pragma once

#include "kits/support/position_io.h"

// Reads the bitmap stream to its end and tells in onLevels whether every
// pixel has each channel on the 2^bits levels. B_NO_TRANSLATOR when in is
// not a B_RGB32 bitmap stream, or the stream's failure.
status_t read_checking_levels(BPositionIO* in, uint32 bits, bool* onLevels);
