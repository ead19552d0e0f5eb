// The two buffer slots of a translation. Translate empties them on entry
// and releases what they hold on exit; a codec allocates its work buffer
// into one and never frees it.
//
// Each thread has slots of its own, so translations running on different
// threads never share a buffer.
#pragma once

#include "../kits/support/support_defs.h"

extern thread_local uint8* rb;  // the pass-through chunk, or the writer's work buffer
extern thread_local uint8* wb;  // a reader's work buffer
