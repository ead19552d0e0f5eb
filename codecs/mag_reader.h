// The MAG branch of the decoder entry: a MAG file into a bitmap stream.
#pragma once

#include "../kits/support/position_io.h"
#include "maki_format.h"

// Goes on after the entry has read the signature block (the first 32
// bytes of the file) and found the MAG signature in it.
status_t read_mag(BPositionIO* in, BPositionIO* out, const uint8 signatureBlock[kSignatureBlockSize]);
