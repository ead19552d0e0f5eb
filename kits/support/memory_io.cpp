#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "position_io.h"

MemoryIO::MemoryIO(std::vector<uint8> contents) : fData(std::move(contents)) {}

MemoryIO::MemoryIO(const void* data, size_t size)
	: fData(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size) {}

ssize_t MemoryIO::Read(void* buffer, size_t size)
{
	uint64 end = uint64(Size());
	if (fPosition >= end)
		return 0;
	size_t count = size_t(std::min<uint64>(size, end - fPosition));
	size_t stored = fPosition < fData.size() ? std::min(count, fData.size() - fPosition) : 0;
	if (stored > 0)
		std::memcpy(buffer, fData.data() + fPosition, stored);
	std::memset(static_cast<uint8*>(buffer) + stored, 0, count - stored);
	fPosition += count;
	return ssize_t(count);
}

ssize_t MemoryIO::Write(const void* buffer, size_t size)
{
	if (size > size_t(std::numeric_limits<ssize_t>::max()) - fPosition)
		return B_BAD_VALUE;
	const uint8* const bytes = static_cast<const uint8*>(buffer);
	const size_t end = fPosition + size;
	// Bytes past the stored ones are appended, copied once into place:
	// growing by resize would clear them first only to overwrite them.
	// Only a gap left by a seek beyond the end is filled with zeros.
	// The room is taken first, growing geometrically, so that a failure
	// leaves the stream as it was.
	const size_t overwritten =
		fPosition < fData.size() ? std::min(size, fData.size() - fPosition) : 0;
	if (end > fData.capacity()) {
		try {
			fData.reserve(std::max(end, 2 * fData.capacity()));
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		} catch (const std::length_error&) {
			return B_NO_MEMORY;
		}
	}
	if (fPosition > fData.size())
		fData.insert(fData.end(), fPosition - fData.size(), uint8(0));
	fData.insert(fData.end(), bytes + overwritten, bytes + size);
	if (overwritten > 0)
		std::memcpy(fData.data() + fPosition, bytes, overwritten);
	fSize = std::max<uint64>(fSize, end);
	fPosition = end;
	return ssize_t(size);
}

off_t MemoryIO::Seek(off_t position, int whence)
{
	off_t base = 0;
	if (whence == SEEK_CUR)
		base = off_t(fPosition);
	else if (whence == SEEK_END)
		base = Size();
	else if (whence != SEEK_SET)
		return B_BAD_VALUE;
	off_t target = base + position;
	if (target < 0)
		return B_BAD_VALUE;
	fPosition = size_t(target);
	return target;
}

status_t MemoryIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (uint64(size) < fData.size())
		fData.resize(size_t(size));
	// A writer that announces its length gets the room in one piece, so
	// the bytes it writes next are not copied again and again. Reserving
	// only takes address space; a claim beyond what any real picture
	// needs gets no reservation and grows as it is written.
	constexpr uint64 kLargestReservation = uint64(1) << 30;
	if (uint64(size) > fData.capacity() && uint64(size) <= kLargestReservation) {
		try {
			fData.reserve(size_t(size));
		} catch (const std::bad_alloc&) {
			// Growing as the bytes arrive still works.
		}
	}
	fSize = uint64(size);
	return B_OK;
}
