/*
 * Carries bytes from one thread to another through a ring of fixed size, guarded by one lock. Put
 * sleeps on fSpace and wakes the reader, Take sleeps on fData and wakes the writer, and closing
 * either end wakes the other side. The reader's position and kept bytes lie outside that lock, so
 * a single thread must do the reading and seeking.
 */
#include "stream_pipe.h"

#include <algorithm>
#include <cstring>

namespace {

// Identification reads a header or two; this is far more.
constexpr size_t kKeptBytes = 64 * 1024;

}  // namespace

// A ring of no bytes could never take a write, and the % by its size would divide by zero.
StreamPipe::StreamPipe(size_t capacity) : fRing(std::max<size_t>(capacity, 1)) {}

void StreamPipe::CloseWriting()
{
	std::lock_guard lock(fLock);
	fWritingClosed = true;
	fData.notify_all();
}

void StreamPipe::CloseReading(bool failed)
{
	std::lock_guard lock(fLock);
	fReadingClosed = true;
	fReaderFailed = failed;
	fCount = 0;
	fSpace.notify_all();
}

bool StreamPipe::RefusedWrites() const
{
	std::lock_guard lock(fLock);
	return fRefused;
}

ssize_t StreamPipe::Put(const uint8* bytes, size_t size)
{
	std::unique_lock lock(fLock);
	size_t done = 0;
	while (done < size) {
		fSpace.wait(lock, [this] { return fReadingClosed || fCount < fRing.size(); });
		if (fReadingClosed) {
			if (fReaderFailed) {
				fRefused = true;
				return B_IO_ERROR;
			}
			break;
		}
		const size_t end = (fStart + fCount) % fRing.size();
		// Free space may wrap, so a turn copies only up to the ring's end: with 8 bytes, fStart 5
		// and fCount 2, end is 7 and room 1, and the next turn goes on from 0.
		const size_t room = std::min(fRing.size() - fCount, fRing.size() - end);
		const size_t piece = std::min(room, size - done);
		std::memcpy(fRing.data() + end, bytes + done, piece);
		fCount += piece;
		done += piece;
		fData.notify_one();
	}
	// Bytes dropped after a successful reader closed count as well, so Position moves on as if
	// they had been read.
	fWritten += size;
	return ssize_t(size);
}

size_t StreamPipe::Take(uint8* bytes, size_t size)
{
	std::unique_lock lock(fLock);
	size_t done = 0;
	while (done < size) {
		fData.wait(lock, [this] { return fWritingClosed || fCount > 0; });
		// The count decides, not the closed flag, so bytes left at closing are still delivered. A
		// result shorter than asked for therefore means the end of the data.
		if (fCount == 0)
			break;
		const size_t piece = std::min({size - done, fCount, fRing.size() - fStart});
		std::memcpy(bytes + done, fRing.data() + fStart, piece);
		fStart = (fStart + piece) % fRing.size();
		fCount -= piece;
		done += piece;
		fSpace.notify_one();
	}
	return done;
}

ssize_t StreamPipe::Writer::Write(const void* buffer, size_t size)
{
	return fPipe.Put(static_cast<const uint8*>(buffer), size);
}

off_t StreamPipe::Writer::Position() const
{
	std::lock_guard lock(fPipe.fLock);
	return off_t(fPipe.fWritten);
}

ssize_t StreamPipe::Reader::Read(void* buffer, size_t size)
{
	auto* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	if (fPosition < fDelivered) {
		done = std::min<uint64>(size, fDelivered - fPosition);
		std::memcpy(bytes, fKept.data() + fPosition, done);
		fPosition += done;
	}
	// Kept bytes that fill the request are returned without waiting for the writer.
	if (done == size)
		return ssize_t(done);
	const size_t taken = fPipe.Take(bytes + done, size - done);
	if (fKeeping && fDelivered + taken <= kKeptBytes) {
		fKept.insert(fKept.end(), bytes + done, bytes + done + taken);
	} else if (fKeeping) {
		// The kept bytes before fDelivered have been used up by now, so none is still needed. The
		// swap frees their memory, which clear() need not do.
		fKeeping = false;
		std::vector<uint8>().swap(fKept);
	}
	fDelivered += taken;
	fPosition += taken;
	return ssize_t(done + taken);
}

off_t StreamPipe::Reader::Seek(off_t position, int whence)
{
	if (whence == SEEK_CUR)
		position += off_t(fPosition);
	else if (whence != SEEK_SET)
		return B_NOT_ALLOWED;
	// Once more than 64 KiB have been read, only the present position is accepted.
	if (position < 0 || uint64(position) > fDelivered
		|| (!fKeeping && uint64(position) != fPosition))
		return B_NOT_ALLOWED;
	fPosition = uint64(position);
	return position;
}
