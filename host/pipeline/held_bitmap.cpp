#include "host/pipeline/held_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "kits/support/huge_pages.h"
#include "kits/support/stream_io.h"
#include "kits/translation/bitmap_header.h"

namespace {

// Reads until size bytes are at bytes or the stream ends; the count, or
// a failure.
ssize_t read_up_to(WatchedStream& in, uint8* bytes, size_t size)
{
	size_t done = 0;
	while (done < size) {
		const ssize_t count = in.Read(bytes + done, size - done);
		if (count < 0)
			return count;
		if (count == 0)
			break;
		done += size_t(count);
	}
	return ssize_t(done);
}

// Uncleared room of size bytes, on huge pages where the system has them.
std::unique_ptr<uint8[]> room_of(size_t size)
{
	std::unique_ptr<uint8[]> room(new (std::nothrow) uint8[size]);
	if (room)
		prefer_huge_pages(room.get(), size);
	return room;
}

}  // namespace

ssize_t HoldingStream::Write(const void* buffer, size_t size)
{
	if (size > SIZE_MAX - fPosition)
		return B_NO_MEMORY;
	if (fPosition + size > fRoom && !Reserve(std::max(fPosition + size, 2 * fRoom)))
		return B_NO_MEMORY;
	std::memcpy(fHeld.bytes.get() + fPosition, buffer, size);
	fPosition += size;
	fHeld.size = std::max(fHeld.size, fPosition);
	return ssize_t(size);
}

off_t HoldingStream::Seek(off_t position, int whence)
{
	const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(fPosition)
		: whence == SEEK_END ? off_t(fHeld.size) : -1;
	// Only over what was written: no byte is left unwritten.
	if (base < 0 || position < -base || size_t(base + position) > fHeld.size)
		return B_NOT_ALLOWED;
	fPosition = size_t(base + position);
	return off_t(fPosition);
}

status_t HoldingStream::SetSize(off_t size)
{
	if (size < 0 || uint64(size) > SIZE_MAX / 2)
		return B_NO_MEMORY;
	if (size_t(size) > fRoom && !Reserve(size_t(size)))
		return B_NO_MEMORY;
	return B_OK;
}

bool HoldingStream::Reserve(size_t size)
{
	std::unique_ptr<uint8[]> room = room_of(size);
	if (!room)
		return false;
	if (fHeld.bytes)
		std::memcpy(room.get(), fHeld.bytes.get(), fHeld.size);
	fHeld.bytes = std::move(room);
	fRoom = size;
	return true;
}

HeldStream HoldingStream::Take()
{
	fRoom = 0;
	fPosition = 0;
	return std::move(fHeld);
}

std::optional<std::string> hold_all(WatchedStream& in, HeldStream* held)
{
	uint8 header[kBitmapHeaderSize];
	ssize_t count = read_up_to(in, header, sizeof header);
	if (count < 0)
		return std::string("cannot read the bitmap stream: ") + status_text(status_t(count));
	// The room for the whole stream in one piece, as its header tells, so
	// that the stream is never copied as it grows.
	const size_t size = size_t(count) < sizeof header
		? size_t(count)
		: kBitmapHeaderSize + size_t(bitmap_header_from_bytes(header).dataSize);
	held->bytes = room_of(size);
	if (!held->bytes)
		return std::string("out of memory");
	std::memcpy(held->bytes.get(), header, size_t(count));
	held->size = size_t(count);
	count = read_up_to(in, held->bytes.get() + held->size, size - held->size);
	if (count < 0)
		return std::string("cannot read the bitmap stream: ") + status_text(status_t(count));
	held->size += size_t(count);
	// On to the stream's end, whatever follows the data (no part of the
	// picture): the stage before has then told all it tells.
	uint8 rest[4096];
	while ((count = in.Read(rest, sizeof rest)) > 0) {
	}
	if (count < 0)
		return std::string("cannot read the bitmap stream: ") + status_text(status_t(count));
	return std::nullopt;
}
