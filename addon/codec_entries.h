// The codecs' entries as the dispatch calls them: each takes the settings
// once, for the whole translation, and hands its codec the choices and the
// buffer slot to allocate into.
#pragma once

#include "../kits/app/message.h"
#include "../kits/support/position_io.h"

// A MAKI01 or MAG file into a bitmap stream; the work buffer goes into wb.
status_t ReadMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension);
// A bitmap stream into a MAG file; the work buffer goes into rb.
status_t WriteMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension);
