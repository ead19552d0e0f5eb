#include "work_buffer.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

std::atomic<uint64> work_buffer_limit = UINT64_MAX;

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

void set_work_buffer_limit(uint64 bytes)
{
	work_buffer_limit.store(bytes, std::memory_order_relaxed);
}

status_t allocate_work_buffer(uint8** slot, uint64 size)
{
	if (size == 0)
		size = 1;
	if (size > uint64(SIZE_MAX) / 2 || size > work_buffer_limit.load(std::memory_order_relaxed))
		return B_NO_MEMORY;
	*slot = static_cast<uint8*>(std::calloc(1, size_t(size)));
	if (*slot == nullptr)
		return B_NO_MEMORY;
	prefer_huge_pages(*slot, size);
	return B_OK;
}
