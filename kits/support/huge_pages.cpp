/*
 * Rounds a buffer inward to 2 MiB boundaries and advises the kernel on the whole pages between.
 */
#include "huge_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr size_t kHugePageSize = size_t(2) << 20;

}  // namespace

void prefer_huge_pages(void* buffer, size_t size)
{
#ifdef MADV_HUGEPAGE
	// From two page sizes up, at least one aligned page fits wherever the buffer starts.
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
