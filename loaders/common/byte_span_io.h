// A read-only stream over bytes the caller keeps, so that the add-on
// reads a file as the loader's host handed it over, without a copy.
#pragma once

#include <algorithm>
#include <cstring>

#include "../../kits/support/position_io.h"

class ByteSpanIO : public BPositionIO {
public:
	ByteSpanIO(const uint8* data, size_t size) : fData(data), fSize(size) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		size_t count = std::min(size, fSize - fPosition);
		fRanShort = fRanShort || count < size;
		if (count > 0)
			std::memcpy(buffer, fData + fPosition, count);
		fPosition += count;
		return ssize_t(count);
	}
	ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, int whence) override
	{
		off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(fPosition) : off_t(fSize);
		if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
			return B_BAD_VALUE;
		off_t target = base + position;
		if (target < 0 || uint64(target) > fSize)
			return B_BAD_VALUE;
		fPosition = size_t(target);
		return target;
	}
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_NOT_ALLOWED; }

	// A read asked for more than was left: a reader that failed may only
	// have needed the rest of the file.
	bool RanShort() const { return fRanShort; }

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition = 0;
	bool fRanShort = false;
};
