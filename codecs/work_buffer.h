// The one large allocation of a translation. It goes into a slot that the
// caller owns and releases whatever the outcome.
#pragma once

#include "../kits/support/support_defs.h"
#include "reason.h"

struct WorkBufferSlot {
	uint8** buffer;
	// The largest buffer that may be allocated into the slot; a larger one
	// is refused with B_NO_MEMORY, as a failed allocation would be.
	uint64 limit = UINT64_MAX;
};

// Allocates size zero bytes into the slot. The allocator hands out zeroed
// pages lazily, so an image that claims a huge size costs nothing until
// its bytes are touched. A size beyond the slot's limit or the address
// space, or a failed allocation, is refused for want of memory.
CodecResult allocate_work_buffer(const WorkBufferSlot& slot, uint64 size);
