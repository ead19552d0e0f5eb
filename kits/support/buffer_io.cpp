/*
 * Serves small reads from one block of the stream and keeps two positions: the caller's and the
 * one where the stream stands. Seek() from the start or the current position moves only the first;
 * SyncStream() brings the stream to it just before a transfer. Write() and SetSize() drop the
 * block first, since its bytes may no longer match the stream.
 */
#include "buffer_io.h"

#include <algorithm>
#include <cstring>

BBufferIO::BBufferIO(std::unique_ptr<BPositionIO> stream, size_t bufferSize)
	: fStream(std::move(stream)),
	  fBlock(new uint8[std::max<size_t>(bufferSize, 1)]),
	  fCapacity(std::max<size_t>(bufferSize, 1))
{
	fStreamPosition = fStream->Position();
	fPosition = std::max<off_t>(fStreamPosition, 0);
}

status_t BBufferIO::SyncStream()
{
	if (fStreamPosition == fPosition)
		return B_OK;
	off_t result = fStream->Seek(fPosition, SEEK_SET);
	if (result < 0)
		return status_t(result);
	fStreamPosition = result;
	return B_OK;
}

ssize_t BBufferIO::Read(void* buffer, size_t size)
{
	auto* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		// With a capacity of 100 and the position at 90 in a full block from 0, a read of 30
		// copies 10 bytes, refills at 100 and copies 20 more.
		if (fPosition >= fBlockStart && fPosition < fBlockStart + off_t(fBlockSize)) {
			const size_t offset = size_t(fPosition - fBlockStart);
			const size_t piece = std::min(size - done, fBlockSize - offset);
			std::memcpy(bytes + done, fBlock.get() + offset, piece);
			done += piece;
			fPosition += off_t(piece);
			continue;
		}
		status_t status = SyncStream();
		if (status != B_OK)
			return done > 0 ? ssize_t(done) : status;
		// What would fill the block anyway goes straight to the caller.
		const size_t left = size - done;
		const bool direct = left >= fCapacity;
		ssize_t count = direct ? fStream->Read(bytes + done, left)
							   : fStream->Read(fBlock.get(), fCapacity);
		if (count < 0)
			return done > 0 ? ssize_t(done) : count;
		fStreamPosition += count;
		if (direct) {
			done += size_t(count);
			fPosition += count;
			// A short direct read counts as the end of the data.
			if (size_t(count) < left)
				break;
			continue;
		}
		fBlockStart = fPosition;
		fBlockSize = size_t(count);
		if (count == 0)
			break;
	}
	return ssize_t(done);
}

ssize_t BBufferIO::Write(const void* buffer, size_t size)
{
	Forget();
	status_t status = SyncStream();
	if (status != B_OK)
		return status;
	ssize_t count = fStream->Write(buffer, size);
	if (count > 0) {
		fPosition += count;
		fStreamPosition = fPosition;
	}
	return count;
}

off_t BBufferIO::Seek(off_t position, int whence)
{
	if (whence == SEEK_CUR) {
		position += fPosition;
	} else if (whence == SEEK_END) {
		// The end is known only to the stream, so this seek goes there at once; a failure leaves
		// both recorded positions as they were.
		off_t result = fStream->Seek(position, SEEK_END);
		if (result >= 0)
			fPosition = fStreamPosition = result;
		return result;
	} else if (whence != SEEK_SET) {
		return B_BAD_VALUE;
	}
	if (position < 0)
		return B_BAD_VALUE;
	fPosition = position;
	return position;
}

status_t BBufferIO::SetSize(off_t size)
{
	Forget();
	return fStream->SetSize(size);
}
