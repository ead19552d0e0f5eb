// A stream that reads pieces of memory held elsewhere one after the
// other, as one stream: a picture held in a stage goes to a translator
// without being copied into a stream of its own first.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kits/support/position_io.h"

class SpanStream : public BPositionIO {
public:
	struct Span {
		const uint8* data;
		size_t size;
	};

	SpanStream(std::initializer_list<Span> spans) : fSpans(spans)
	{
		for (const Span& span : fSpans)
			fSize += span.size;
	}

	ssize_t Read(void* buffer, size_t size) override
	{
		auto* out = static_cast<uint8*>(buffer);
		size_t done = 0;
		size_t start = 0;
		for (const Span& span : fSpans) {
			const size_t end = start + span.size;
			if (fPosition < end && done < size) {
				const size_t count = std::min(end - fPosition, size - done);
				std::memcpy(out + done, span.data + (fPosition - start), count);
				done += count;
				fPosition += count;
			}
			start = end;
		}
		return ssize_t(done);
	}
	ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, int whence) override
	{
		const off_t base = whence == SEEK_SET ? 0
			: whence == SEEK_CUR                 ? off_t(fPosition)
			: whence == SEEK_END                 ? off_t(fSize)
												 : -1;
		if (base < 0 || base + position < 0)
			return B_BAD_VALUE;
		fPosition = size_t(base + position);
		return off_t(fPosition);
	}
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_NOT_ALLOWED; }

private:
	std::vector<Span> fSpans;
	size_t fSize = 0;
	size_t fPosition = 0;
};
