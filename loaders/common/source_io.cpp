#include "source_io.h"

#include <algorithm>
#include <cstring>

namespace {
// A comment of a few kilobytes is long; a MiB leaves room for any a
// picture was ever given.
constexpr uint64 kHeadAllowance = uint64(1) << 20;
// The coded area starts up to 7 columns left of the picture and ends up
// to 7 right of it; the colour table takes at most 768 bytes.
constexpr uint64 kCodedColumnsBeyond = 16;
constexpr uint64 kTableAllowance = 4096;
}  // namespace

uint64 read_allowance(uint32 width, uint32 height)
{
	if (width == 0 || height == 0)
		return kHeadAllowance;
	return kHeadAllowance + kTableAllowance + 4 * (uint64(width) + kCodedColumnsBeyond) * height;
}

SourceIO::SourceIO(Pull pull, SeekTo seekTo)
	: fPull(std::move(pull)), fSeekTo(std::move(seekTo)), fAllowed(read_allowance())
{
}

ssize_t SourceIO::PullAt(void* buffer, size_t size)
{
	if (fSeekTo && fSourceAt != fPosition) {
		if (!fSeekTo(fPosition)) {
			fFailed = true;
			return B_IO_ERROR;
		}
		fSourceAt = fPosition;
	}
	const ssize_t count = fPull(buffer, size);
	if (count < 0) {
		fFailed = true;
		return B_IO_ERROR;
	}
	fSourceAt += uint64(count);
	return count;
}

ssize_t SourceIO::Read(void* buffer, size_t size)
{
	if (fPosition >= fAllowed) {
		fWentTooFar = fWentTooFar || size > 0;
		return 0;
	}
	if (uint64(size) > fAllowed - fPosition) {
		size = size_t(fAllowed - fPosition);
		fWentTooFar = true;
	}
	uint8* into = static_cast<uint8*>(buffer);
	size_t done = 0;
	if (!fSeekTo && fPosition < fKept.size()) {
		done = std::min(size, size_t(fKept.size() - fPosition));
		std::memcpy(into, fKept.data() + fPosition, done);
		fPosition += done;
	}
	while (done < size) {
		const ssize_t count = PullAt(into + done, size - done);
		if (count < 0)
			return done > 0 ? ssize_t(done) : count;
		if (count == 0)
			break;
		if (!fSeekTo)
			fKept.insert(fKept.end(), into + done, into + done + count);
		done += size_t(count);
		fPosition += uint64(count);
	}
	return ssize_t(done);
}

off_t SourceIO::Seek(off_t position, int whence)
{
	// Only from the start or from here: the end of a source is not known.
	const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(fPosition) : -1;
	if (base < 0 || base + position < 0)
		return B_BAD_VALUE;
	const uint64 target = uint64(base + position);
	// A forward-only source goes back only over the bytes it kept.
	if (!fSeekTo && target > fKept.size())
		return B_BAD_VALUE;
	fPosition = target;
	return off_t(target);
}
