#include "host/pipeline/stream_pipe.h"

#include <algorithm>
#include <cstring>

#include "kits/support/stream_io.h"

namespace {

// Identification reads a header or two; this is far more.
constexpr size_t kKeptBytes = 64 * 1024;

}  // namespace

// The ring is not cleared: every byte is written before it is read, and a
// short stream touches only the pages it fills.
StreamPipe::StreamPipe(size_t capacity)
	: fRing(new uint8[std::max<size_t>(capacity, 1)]), fRingSize(std::max<size_t>(capacity, 1))
{
}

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

// Each side waits for a good share of the ring rather than for a byte, so
// that a fast side does not wake for every row; and copies outside the
// lock, into or out of the part of the ring the other side leaves alone.
size_t StreamPipe::WaitForRoom(std::unique_lock<std::mutex>& lock, size_t wanted)
{
	if (fCount == fRingSize && !fReadingClosed) {
		fWriterWants = std::min(wanted, fRingSize / 4 + 1);
		fSpace.wait(lock, [&] { return fReadingClosed || fRingSize - fCount >= fWriterWants; });
		fWriterWants = 0;
	}
	const size_t end = (fStart + fCount) % fRingSize;
	return std::min({wanted, fRingSize - fCount, fRingSize - end});
}

size_t StreamPipe::WaitForData(std::unique_lock<std::mutex>& lock, size_t wanted)
{
	if (fCount == 0 && !fWritingClosed) {
		fReaderWants = std::min(wanted, fRingSize / 4 + 1);
		fData.wait(lock, [&] { return fWritingClosed || fCount >= fReaderWants; });
		fReaderWants = 0;
	}
	return std::min({wanted, fCount, fRingSize - fStart});
}

void StreamPipe::Added(size_t size)
{
	fCount += size;
	if (fReaderWants != 0 && fCount >= fReaderWants)
		fData.notify_one();
}

void StreamPipe::Removed(size_t size)
{
	fStart = (fStart + size) % fRingSize;
	fCount -= size;
	if (fWriterWants != 0 && fRingSize - fCount >= fWriterWants)
		fSpace.notify_one();
}

ssize_t StreamPipe::Put(const uint8* bytes, size_t size)
{
	std::unique_lock lock(fLock);
	size_t done = 0;
	while (done < size) {
		const size_t piece = WaitForRoom(lock, size - done);
		if (fReadingClosed) {
			if (fReaderFailed) {
				fRefused = true;
				return B_IO_ERROR;
			}
			break;
		}
		uint8* end = fRing.get() + (fStart + fCount) % fRingSize;
		lock.unlock();
		std::memcpy(end, bytes + done, piece);
		lock.lock();
		done += piece;
		if (!fReadingClosed)
			Added(piece);
	}
	fWritten += size;
	return ssize_t(size);
}

size_t StreamPipe::Take(uint8* bytes, size_t size)
{
	std::unique_lock lock(fLock);
	size_t done = 0;
	while (done < size) {
		const size_t piece = WaitForData(lock, size - done);
		if (piece == 0)
			break;
		const uint8* start = fRing.get() + fStart;
		lock.unlock();
		std::memcpy(bytes + done, start, piece);
		lock.lock();
		done += piece;
		Removed(piece);
	}
	return done;
}

status_t StreamPipe::Drain(BPositionIO* out, uint64* drained)
{
	std::unique_lock lock(fLock);
	for (;;) {
		const size_t piece = WaitForData(lock, fRingSize);
		if (piece == 0)
			return B_OK;
		const uint8* start = fRing.get() + fStart;
		lock.unlock();
		status_t status = write_exactly(out, start, piece);
		lock.lock();
		if (status != B_OK)
			return status;
		*drained += piece;
		Removed(piece);
	}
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
	if (done == size)
		return ssize_t(done);
	const size_t taken = fPipe.Take(bytes + done, size - done);
	if (fKeeping && fDelivered + taken <= kKeptBytes) {
		fKept.insert(fKept.end(), bytes + done, bytes + done + taken);
	} else if (fKeeping) {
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
	if (position < 0 || uint64(position) > fDelivered
		|| (!fKeeping && uint64(position) != fPosition))
		return B_NOT_ALLOWED;
	fPosition = uint64(position);
	return position;
}

status_t StreamPipe::Reader::WriteRestTo(BPositionIO* out)
{
	// What was kept for going back is already delivered; nothing is left
	// to go back to after this.
	if (fPosition < fDelivered) {
		status_t status = write_exactly(out, fKept.data() + fPosition, size_t(fDelivered - fPosition));
		if (status != B_OK)
			return status;
	}
	fKeeping = false;
	std::vector<uint8>().swap(fKept);
	status_t status = fPipe.Drain(out, &fDelivered);
	fPosition = fDelivered;
	return status;
}
