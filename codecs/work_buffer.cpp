/*
 * Checks the size before calling calloc, so an early refusal leaves the caller's pointer
 * untouched.
 */
#include "work_buffer.h"

#include <cstdint>
#include <cstdlib>

#include "../kits/support/huge_pages.h"


CodecResult allocate_work_buffer(const WorkBufferSlot& slot, uint64 size)
{
	// calloc may return null for zero bytes, which would pass for failure.
	if (size == 0)
		size = 1;
	if (size > uint64(SIZE_MAX) / 2 || size > slot.limit)
		return refused(Reason::kNoMemory);
	uint8* const buffer = static_cast<uint8*>(std::calloc(1, size_t(size)));
	*slot.buffer = buffer;
	if (buffer == nullptr)
		return refused(Reason::kNoMemory);
	prefer_huge_pages(buffer, size_t(size));
	return CodecResult{};
}
