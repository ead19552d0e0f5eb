#include "record_capture.h"

#include <algorithm>

#include "../codecs/maki_format.h"

ssize_t RecordCapture::Read(void* buffer, size_t size)
{
	const ssize_t count = fInner->Read(buffer, size);
	if (count <= 0 || fRecord || fHead.size() >= fLimit)
		return count;
	fHead.append(static_cast<const char*>(buffer), std::min(size_t(count), fLimit - fHead.size()));
	// The record is whole once a header has come: the comment before it
	// comes a byte at a time and is not tried.
	if (size_t(count) < kMAKIHeaderSize)
		return count;
	MemoryIO head(fHead.data(), fHead.size());
	ImageRecord record;
	if (succeeded(read_image_record(&head, &record))) {
		fRecord = record;
		fHead = std::string();
	}
	return count;
}
