// The dispatch of a translation, and the buffer slots it owns.
#include <atomic>
#include <cstdlib>

#include "../kits/support/stream_io.h"
#include "buffer_slots.h"
#include "codec_entries.h"
#include "exports.h"
#include "formats.h"

thread_local uint8* rb = nullptr;
thread_local uint8* wb = nullptr;

namespace {

// Shared by all threads, unlike the slots, hence atomic. Relaxed order is enough, as no other data
// depends on it.
std::atomic<uint64> largest_work_buffer = UINT64_MAX;

constexpr size_t kCopyChunkSize = 65536;

status_t pass_through(BPositionIO* in, BPositionIO* out)
{
	rb = static_cast<uint8*>(std::malloc(kCopyChunkSize));
	if (rb == nullptr)
		return B_NO_MEMORY;
	for (;;) {
		ssize_t count = in->Read(rb, kCopyChunkSize);
		// Zero is the end of the input and equals B_OK; a negative count is itself the error. The
		// chunk stays in rb for release_slots.
		if (count <= 0)
			return status_t(count);
		status_t status = write_exactly(out, rb, size_t(count));
		if (status != B_OK)
			return status;
	}
}

void release_slots()
{
	// A translation may leave either slot empty, which free accepts.
	std::free(rb);
	std::free(wb);
	rb = nullptr;
	wb = nullptr;
}

}  // namespace

void set_work_buffer_limit(uint64 bytes)
{
	largest_work_buffer.store(bytes, std::memory_order_relaxed);
}

uint64 work_buffer_limit()
{
	return largest_work_buffer.load(std::memory_order_relaxed);
}

status_t Translate(BPositionIO* inSource, const translator_info* inInfo, BMessage* ioExtension,
	uint32 outType, BPositionIO* outDestination)
{
	rb = nullptr;
	wb = nullptr;
	// Stands when no branch takes the pair of types, such as MAG into MAKI.
	status_t status = B_NO_TRANSLATOR;
	const uint32 inType = inInfo->type;

	// Equal types are copied byte for byte, without a look at the content.
	if (outType == inType)
		status = pass_through(inSource, outDestination);
	else if (outType == kMAGType && inType == B_TRANSLATOR_BITMAP)
		status = WriteMAKI(inSource, outDestination, ioExtension);
	else if (outType == B_TRANSLATOR_BITMAP && (inType == kMAKIType || inType == kMAGType))
		status = ReadMAKI(inSource, outDestination, ioExtension);

	release_slots();
	return status;
}
