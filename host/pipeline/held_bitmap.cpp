#include "host/pipeline/held_bitmap.h"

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

}  // namespace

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
	held->bytes.reset(new (std::nothrow) uint8[size]);
	if (!held->bytes)
		return std::string("out of memory");
	prefer_huge_pages(held->bytes.get(), size);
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
