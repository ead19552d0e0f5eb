// The allocator's entry points, forwarded to the C library's own and
// counted on the way. Every allocation of the program passes here:
// operator new, the codecs' calloc and the streams' buffers alike.
#include "allocation_counter.h"

#include <malloc.h>
#include <errno.h>

// The C library's own names for its allocator. Calling malloc from the malloc below would recurse
// without end.
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static size_t live_bytes;
static size_t peak_bytes;

// Adds the usable size, not the size asked for, because note_released can learn only that one and
// the two must balance.
static void note_allocated(void* block)
{
	if (block == NULL)
		return;
	size_t now = __atomic_add_fetch(&live_bytes, malloc_usable_size(block), __ATOMIC_RELAXED);
	size_t peak = __atomic_load_n(&peak_bytes, __ATOMIC_RELAXED);
	// A failed exchange loads the current peak into peak, so the loop ends once another thread has
	// recorded as much. With a peak of 1000 and now at 1100, it stores 1100.
	while (now > peak
		&& !__atomic_compare_exchange_n(&peak_bytes, &peak, now, 1, __ATOMIC_RELAXED,
			__ATOMIC_RELAXED)) {
	}
}

static void note_released(void* block)
{
	if (block != NULL)
		__atomic_sub_fetch(&live_bytes, malloc_usable_size(block), __ATOMIC_RELAXED);
}

size_t hg_live_heap_bytes(void)
{
	return __atomic_load_n(&live_bytes, __ATOMIC_RELAXED);
}

size_t hg_peak_heap_bytes(void)
{
	return __atomic_load_n(&peak_bytes, __ATOMIC_RELAXED);
}

void hg_reset_peak_heap_bytes(void)
{
	__atomic_store_n(&peak_bytes, hg_live_heap_bytes(), __ATOMIC_RELAXED);
}

void* malloc(size_t size)
{
	void* block = __libc_malloc(size);
	note_allocated(block);
	return block;
}

void* calloc(size_t count, size_t size)
{
	void* block = __libc_calloc(count, size);
	note_allocated(block);
	return block;
}

void* realloc(void* block, size_t size)
{
	// Taken first, since the block may be gone after the call.
	size_t before = block != NULL ? malloc_usable_size(block) : 0;
	void* moved = __libc_realloc(block, size);
	// A null result for size 0 means the block was freed, so that case goes on to be subtracted.
	if (moved == NULL && size != 0)
		return NULL;  // the old block is still held
	__atomic_sub_fetch(&live_bytes, before, __ATOMIC_RELAXED);
	note_allocated(moved);
	return moved;
}

void free(void* block)
{
	// Must come before the release, as the size is read from the block.
	note_released(block);
	__libc_free(block);
}

void* memalign(size_t alignment, size_t size)
{
	void* block = __libc_memalign(alignment, size);
	note_allocated(block);
	return block;
}

void* aligned_alloc(size_t alignment, size_t size)
{
	// memalign already counts the block; counting here would double it.
	return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
	// Failure is told by the return value, and *result is left alone.
	void* block = memalign(alignment, size);
	if (block == NULL)
		return ENOMEM;
	*result = block;
	return 0;
}

void* valloc(size_t size)
{
	return memalign(4096, size);
}

void* pvalloc(size_t size)
{
	// Rounds up to whole 4096-byte pages: 5000 becomes 8192, and 4096 stays as it is.
	return memalign(4096, (size + 4095) & ~(size_t)4095);
}
