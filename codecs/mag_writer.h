// The encoder entry: writes a bitmap stream as a MAG file.
#pragma once

#include "../kits/app/message.h"
#include "../kits/support/position_io.h"

status_t WriteMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension);
