/*
 * Passes reads on, appending what arrived to fHead until it holds fLimit bytes.
 */
#include "head_capture.h"

#include <algorithm>

ssize_t HeadCapture::Read(void* buffer, size_t size)
{
	const ssize_t count = fInner->Read(buffer, size);
	if (count > 0 && fHead.size() < fLimit)
		fHead.append(static_cast<const char*>(buffer), std::min(size_t(count), fLimit - fHead.size()));
	return count;
}
