// The pixel limit, applied where a picture first shows its size: the
// bitmap stream header, which every reader writes before it allocates
// anything for the pixels. A file of a few bytes can claim 65535 x 65535
// pixels; stopped there, the claim costs nothing.
#pragma once

#include <optional>
#include <string>

#include "kits/support/position_io.h"
#include "kits/translation/translation_defs.h"

// "too large: W x H pixels, more than the limit of N (--max-pixels)" for a
// picture of more than limit pixels, "... more than a bitmap stream can
// hold" for one whose pixels its 32-bit data size cannot count.
std::optional<std::string> size_refusal(uint64 width, uint64 height, uint64 limit);

// The same for the picture a bitmap stream header claims.
std::optional<std::string> pixel_limit_refusal(const TranslatorBitmap& header, uint64 limit);

// The way out of a reader into a bitmap stream: passes every call on, but
// refuses the write that completes a header past the limit, and every
// write after it.
class PixelLimitStream : public BPositionIO {
public:
	PixelLimitStream(BPositionIO* inner, uint64 limit) : fInner(inner), fLimit(limit) {}

	ssize_t Read(void* buffer, size_t size) override { return fInner->Read(buffer, size); }
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override { return fInner->Seek(position, whence); }
	off_t Position() const override { return fInner->Position(); }
	status_t SetSize(off_t size) override { return fInner->SetSize(size); }

	const std::optional<std::string>& Refusal() const { return fRefusal; }

private:
	BPositionIO* fInner;
	uint64 fLimit;
	uint8 fHeader[kBitmapHeaderSize] = {};
	size_t fHeaderBytes = 0;
	std::optional<std::string> fRefusal;
};
