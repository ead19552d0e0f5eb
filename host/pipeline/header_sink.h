// An output that keeps only the bitmap stream header and counts the rest:
// enough to learn an image's size after a full, checked decoding, without
// holding its pixels.
#pragma once

#include <algorithm>
#include <cstring>

#include "kits/translation/translation_defs.h"
#include "kits/support/position_io.h"

class HeaderSink : public BPositionIO {
public:
	ssize_t Read(void*, size_t) override { return 0; }
	ssize_t Write(const void* buffer, size_t size) override
	{
		if (fPosition < kBitmapHeaderSize) {
			size_t kept = std::min(size, size_t(kBitmapHeaderSize - fPosition));
			std::memcpy(fHeader + fPosition, buffer, kept);
		}
		fPosition += size;
		return ssize_t(size);
	}
	off_t Seek(off_t position, int whence) override
	{
		if (whence != SEEK_SET || position < 0)
			return B_NOT_ALLOWED;
		fPosition = size_t(position);
		return position;
	}
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_OK; }

	bool HasHeader() const { return fPosition >= kBitmapHeaderSize; }
	const uint8* Header() const { return fHeader; }

private:
	uint8 fHeader[kBitmapHeaderSize] = {};
	size_t fPosition = 0;
};
