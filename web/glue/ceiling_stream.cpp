/*
 * Collects a translation's output and checks the header's claimed size once, then fails every
 * later write if it was too large.
 */
#include "web/glue/ceiling_stream.h"

#include "kits/translation/bitmap_header.h"
#include "kits/translation/pixel_ceiling.h"

ssize_t CeilingStream::Write(const void* buffer, size_t size)
{
	if (fRefused)
		return B_NOT_ALLOWED;
	ssize_t written = fData.Write(buffer, size);
	// The header may arrive over several writes, so the check waits until all its bytes are held.
	if (fChecked || written < 0 || fData.Contents().size() < kBitmapHeaderSize)
		return written;
	fChecked = true;
	const TranslatorBitmap header = bitmap_header_from_bytes(fData.Contents().data());
	const std::optional<BitmapGeometry> geometry = bounds_geometry(header.bounds);
	// A count equal to the ceiling passes, as do bounds that yield no geometry.
	if (geometry && geometry->Pixels() > fCeiling) {
		fRefused = true;
		fWidth = geometry->width;
		fHeight = geometry->height;
		return B_NOT_ALLOWED;
	}
	return written;
}

std::string ceiling_refusal(uint32 width, uint32 height, uint64 pixelCeiling)
{
	return "too large: " + std::to_string(width) + " x " + std::to_string(height)
		+ " pixels, more than the limit of " + std::to_string(pixelCeiling);
}
