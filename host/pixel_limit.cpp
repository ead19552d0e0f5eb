/*
 * Holds a bitmap stream to a limit on pixels: the header is gathered across writes of whatever
 * size, judged once complete, and a refusal then fails that write and those after it.
 */
#include "pixel_limit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../kits/translation/bitmap_header.h"
#include "../kits/translation/pixel_ceiling.h"

std::optional<std::string> pixel_limit_refusal(const TranslatorBitmap& header, uint64 limit)
{
	if (claimed_pixels(header) <= limit)
		return std::nullopt;
	// Both edges belong to the picture, hence the + 1: 0 to 639 makes 640.
	const auto side = [](float first, float last) {
		return std::to_string(uint64(std::trunc(last) - std::trunc(first) + 1));
	};
	return "too large: " + side(header.bounds.left, header.bounds.right) + " x "
		+ side(header.bounds.top, header.bounds.bottom) + " pixels, more than the limit of "
		+ std::to_string(limit) + " (--max-pixels)";
}

ssize_t PixelLimitStream::Write(const void* buffer, size_t size)
{
	if (fHeaderBytes < kBitmapHeaderSize) {
		const size_t taken = std::min(size, kBitmapHeaderSize - fHeaderBytes);
		std::memcpy(fHeader + fHeaderBytes, buffer, taken);
		fHeaderBytes += taken;
		if (fHeaderBytes == kBitmapHeaderSize)
			fRefusal = pixel_limit_refusal(bitmap_header_from_bytes(fHeader), fLimit);
	}
	if (fRefusal)
		return B_NOT_ALLOWED;
	// Pieces of an unfinished header are passed on too, before any verdict.
	return fInner->Write(buffer, size);
}
