// A positioned stream that reads another in large blocks, so that the
// many small reads of a translator (a comment read byte by byte, a header
// field by field) are served from memory and cost no system call. Going
// back within the block last read (as hosts do after identification) is
// free as well; writes and sizes go straight to the stream below.
#pragma once

#include <memory>
#include <vector>

#include "position_io.h"

class BBufferIO : public BPositionIO {
public:
	static constexpr size_t kDefaultBufferSize = 65536;

	explicit BBufferIO(std::unique_ptr<BPositionIO> stream,
		size_t bufferSize = kDefaultBufferSize);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;

	BPositionIO* Stream() const { return fStream.get(); }

private:
	// Puts the stream below at the logical position; negative on failure.
	status_t SyncStream();
	void Forget() { fBlockSize = 0; }

	std::unique_ptr<BPositionIO> fStream;
	// Left as it comes from the allocator: only what a read put there is
	// ever copied out, and a small file touches no more of it than it
	// fills.
	std::unique_ptr<uint8[]> fBlock;
	size_t fCapacity;
	off_t fBlockStart = 0;   // where the block begins in the stream
	size_t fBlockSize = 0;   // the bytes of it that hold data
	off_t fPosition = 0;     // the logical position
	off_t fStreamPosition;   // where the stream below stands
};
