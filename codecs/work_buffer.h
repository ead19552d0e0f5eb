// The one large allocation of a translation. It goes into a buffer slot
// of the dispatch, which releases it whatever the outcome.
#pragma once

#include "../kits/support/support_defs.h"

// Allocates size zero bytes into *slot. The allocator hands out zeroed
// pages lazily, so an image that claims a huge size costs nothing until
// its bytes are touched. A size the address space cannot hold, or a
// failed allocation, gives B_NO_MEMORY.
status_t allocate_work_buffer(uint8** slot, uint64 size);

// The largest work buffer allocate_work_buffer hands out: a larger one is
// refused with B_NO_MEMORY, as a failed allocation would be. Nothing but
// the address space limits it unless a test or a fuzzer lowers it, to see
// that failure or to keep its runs small.
void set_work_buffer_limit(uint64 bytes);
