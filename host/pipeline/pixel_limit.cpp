/*
 * Judges a picture by the size its header claims. The stream gathers header bytes as they are
 * written, and once the header is complete either keeps a refusal, which stops that write, or lets
 * the pixels through to the inner stream.
 */
#include "host/pipeline/pixel_limit.h"

#include <algorithm>
#include <cstring>

#include "kits/translation/bitmap_header.h"
#include "kits/translation/pixel_ceiling.h"

std::optional<std::string> size_refusal(uint64 width, uint64 height, uint64 limit)
{
	const uint64 pixels = width * height;
	const std::string size = "too large: " + std::to_string(width) + " x " + std::to_string(height)
		+ " pixels, more than ";
	if (pixels > limit)
		return size + "the limit of " + std::to_string(limit) + " (--max-pixels)";
	// Four bytes a pixel and the header must together fit in 32 bits, even where the limit is set
	// higher.
	if (pixels > (UINT32_MAX - kBitmapHeaderSize) / 4)
		return size + "a bitmap stream can hold";
	return std::nullopt;
}

std::optional<std::string> pixel_limit_refusal(const TranslatorBitmap& header, uint64 limit)
{
	if (claimed_pixels(header) == 0)
		return std::nullopt;
	const BitmapGeometry geometry = *bounds_geometry(header.bounds);
	return size_refusal(geometry.width, geometry.height, limit);
}

ssize_t PixelLimitStream::Write(const void* buffer, size_t size)
{
	// A header may come in several writes; earlier pieces have already been passed on when the
	// last one is judged.
	if (fHeaderBytes < kBitmapHeaderSize) {
		const size_t taken = std::min(size, kBitmapHeaderSize - fHeaderBytes);
		std::memcpy(fHeader + fHeaderBytes, buffer, taken);
		fHeaderBytes += taken;
		if (fHeaderBytes == kBitmapHeaderSize)
			fRefusal = pixel_limit_refusal(bitmap_header_from_bytes(fHeader), fLimit);
	}
	if (fRefusal)
		return B_NOT_ALLOWED;
	return fInner->Write(buffer, size);
}
