#include "work_buffer.h"

#include <cstdlib>

status_t allocate_work_buffer(uint8** slot, uint64 size)
{
	if (size == 0)
		size = 1;
	if (size > uint64(SIZE_MAX) / 2)
		return B_NO_MEMORY;
	*slot = static_cast<uint8*>(std::calloc(1, size_t(size)));
	return *slot != nullptr ? B_OK : B_NO_MEMORY;
}
