// A bounded pipe between two threads: one stage of a conversion writes
// into one end while the next reads from the other, so the bytes between
// them never sit in memory whole. Writes wait while the pipe is full,
// reads while it is empty; both move forwards only.
//
// Hosts identify a stream and then put it back to its start, so the
// reading end keeps the first bytes it delivered (a few kilobytes, more
// than any identification reads) and can go back to any of them as long
// as it has delivered no more than that.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "kits/support/position_io.h"

class StreamPipe {
public:
	explicit StreamPipe(size_t capacity = size_t(1) << 20);
	StreamPipe(const StreamPipe&) = delete;
	StreamPipe& operator=(const StreamPipe&) = delete;

	class Reader;
	BPositionIO& WritingEnd() { return fWriter; }
	Reader& ReadingEnd() { return fReader; }

	// The writer has written all it will: the reader sees the end of the
	// data once it has read what is left.
	void CloseWriting();
	// The reader needs nothing more. After a failure the writer's further
	// writes fail, so that it stops soon; after a success they are taken
	// and dropped, as a file would take bytes nobody reads.
	void CloseReading(bool failed);
	// Whether a write was refused because the reader had failed: the
	// writer's failure is then the reader's doing.
	bool RefusedWrites() const;

private:
	class Writer : public BPositionIO {
	public:
		explicit Writer(StreamPipe& pipe) : fPipe(pipe) {}
		ssize_t Read(void*, size_t) override { return B_NOT_ALLOWED; }
		ssize_t Write(const void* buffer, size_t size) override;
		off_t Seek(off_t, int) override { return B_NOT_ALLOWED; }
		off_t Position() const override;
		// The length comes from what is written.
		status_t SetSize(off_t) override { return B_OK; }

	private:
		StreamPipe& fPipe;
	};

public:
	class Reader : public BPositionIO {
	public:
		explicit Reader(StreamPipe& pipe) : fPipe(pipe) {}
		ssize_t Read(void* buffer, size_t size) override;
		// Writes everything from here to the end of the data to out,
		// straight from the pipe's memory, without a copy on the way.
		status_t WriteRestTo(BPositionIO* out);
		ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
		// Only back into the kept first bytes, or to where it stands.
		off_t Seek(off_t position, int whence) override;
		off_t Position() const override { return off_t(fPosition); }
		status_t SetSize(off_t) override { return B_NOT_ALLOWED; }

	private:
		StreamPipe& fPipe;
		std::vector<uint8> fKept;  // the first bytes delivered, while few enough
		bool fKeeping = true;
		uint64 fDelivered = 0;     // bytes taken out of the pipe
		uint64 fPosition = 0;      // at most fDelivered; below it, inside fKept
	};

private:
	ssize_t Put(const uint8* bytes, size_t size);
	size_t Take(uint8* bytes, size_t size);
	status_t Drain(BPositionIO* out, uint64* drained);
	// Under the lock: how much may be written, or read, in one piece now,
	// after waiting while there is no room, or no data.
	size_t WaitForRoom(std::unique_lock<std::mutex>& lock, size_t wanted);
	size_t WaitForData(std::unique_lock<std::mutex>& lock, size_t wanted);
	void Added(size_t size);
	void Removed(size_t size);

	mutable std::mutex fLock;
	std::condition_variable fSpace;  // the writer waits for room
	std::condition_variable fData;   // the reader waits for bytes
	std::unique_ptr<uint8[]> fRing;
	size_t fRingSize;
	size_t fStart = 0;  // of the bytes not yet read
	size_t fCount = 0;
	bool fWritingClosed = false;
	bool fReadingClosed = false;
	bool fReaderFailed = false;
	bool fRefused = false;
	size_t fReaderWants = 0;  // what a waiting reader waits for
	size_t fWriterWants = 0;  // the room a waiting writer waits for
	uint64 fWritten = 0;
	Writer fWriter{*this};
	Reader fReader{*this};
};
