// An output stream in memory that takes its whole size at once: the
// translation's SetSize allocates the buffer, and every Write copies into
// it. No memory stream can do less, so a decoder's time into it is its
// own work plus the one copy of its rows.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kits/support/position_io.h"

class OutputBuffer : public BPositionIO {
public:
	OutputBuffer() = default;
	~OutputBuffer() override { std::free(fData); }
	OutputBuffer(const OutputBuffer&) = delete;
	OutputBuffer& operator=(const OutputBuffer&) = delete;

	ssize_t Read(void*, size_t) override { return 0; }

	ssize_t Write(const void* buffer, size_t size) override
	{
		if (size > fCapacity - fPosition && !Grow(fPosition + size))
			return B_NO_MEMORY;
		std::memcpy(fData + fPosition, buffer, size);
		fPosition += size;
		fEnd = std::max(fEnd, fPosition);
		return ssize_t(size);
	}

	off_t Seek(off_t position, int whence) override
	{
		if (whence != SEEK_SET || position < 0 || size_t(position) > fEnd)
			return B_BAD_VALUE;
		fPosition = size_t(position);
		return position;
	}

	off_t Position() const override { return off_t(fPosition); }

	status_t SetSize(off_t size) override
	{
		if (size < 0)
			return B_BAD_VALUE;
		if (size_t(size) > fCapacity && !Grow(size_t(size)))
			return B_NO_MEMORY;
		return B_OK;
	}

	const uint8* Data() const { return fData; }
	size_t Length() const { return fEnd; }

private:
	bool Grow(size_t capacity)
	{
		void* grown = std::realloc(fData, capacity);
		if (grown == nullptr)
			return false;
		fData = static_cast<uint8*>(grown);
		fCapacity = capacity;
		return true;
	}

	uint8* fData = nullptr;
	size_t fCapacity = 0;
	size_t fPosition = 0;
	size_t fEnd = 0;
};
