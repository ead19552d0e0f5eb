#include "work_buffer.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

// A large buffer is touched from end to end, page after page. Asking for
// huge pages where the system offers them on request turns most of the
// faults of that first touch into a few; the pages still come only when
// touched.
constexpr uint64 kHugePageSize = 2u << 20;

void prefer_huge_pages(uint8* buffer, uint64 size)
{
#ifdef MADV_HUGEPAGE
	if (size < 2 * kHugePageSize)
		return;
	const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
	const uintptr_t first = (begin + kHugePageSize - 1) & ~uintptr_t(kHugePageSize - 1);
	const uintptr_t last = (begin + size) & ~uintptr_t(kHugePageSize - 1);
	if (last > first)
		madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
	(void)buffer;
	(void)size;
#endif
}

}  // namespace

CodecResult allocate_work_buffer(const WorkBufferSlot& slot, uint64 size)
{
	if (size == 0)
		size = 1;
	if (size > uint64(SIZE_MAX) / 2 || size > slot.limit)
		return refused(Reason::kNoMemory);
	uint8* const buffer = static_cast<uint8*>(std::calloc(1, size_t(size)));
	*slot.buffer = buffer;
	if (buffer == nullptr)
		return refused(Reason::kNoMemory);
	prefer_huge_pages(buffer, size);
	return CodecResult{};
}
