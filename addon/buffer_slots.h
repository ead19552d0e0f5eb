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

// The largest work buffer a codec may allocate into a slot; a larger one
// is refused with B_NO_MEMORY, as a failed allocation would be. Nothing
// but the address space limits it unless a test or a fuzzer lowers it, to
// see that failure or to keep its runs small.
void set_work_buffer_limit(uint64 bytes);
uint64 work_buffer_limit();
