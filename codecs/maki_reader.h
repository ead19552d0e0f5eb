// The decoder entry: reads a MAKI01 or MAG file into a bitmap stream,
// choosing the branch by the file's signature alone.
#pragma once

#include "../kits/app/message.h"
#include "../kits/support/position_io.h"

status_t ReadMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension);
