// The two directions of the PNM translator. Both read and write their
// streams forwards, a row at a time, and return a status: a stream's own
// error unchanged, B_NO_MEMORY when the heap runs out, and B_NO_TRANSLATOR
// for data that is short, damaged or not what it claims.
#pragma once

#include "../../support/position_io.h"
#include "pnm_header.h"

// The raster after a header read from in into a B_RGB32 bitmap stream.
// The rows go out as they are read, so a raster shorter than its header
// claims fails at its end.
status_t DecodePNM(PNMInput& in, const PNMHeader& header, BPositionIO* out);

// A B_RGB32 bitmap stream into a raw PPM (P6) or, with pam, a PAM of
// tuple type RGB; both with maxval 255.
status_t EncodePNM(BPositionIO* in, BPositionIO* out, bool pam);
