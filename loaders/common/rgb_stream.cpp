/*
 * Takes a bitmap stream in pieces of any size and sorts it by position alone: the first bytes fill
 * the header, and the rest go to the row and column their offset gives. TakeHeader must succeed
 * before a row is placed, since it sets the row length and obtains the picture that PutRowBytes
 * writes into.
 */
#include "rgb_stream.h"

#include <algorithm>
#include <cstring>

#include "../../kits/translation/bitmap_header.h"
#include "../../kits/translation/pixel_ceiling.h"

ssize_t RgbStream::Write(const void* buffer, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(buffer);
	size_t done = 0;
	if (fPosition < kBitmapHeaderSize) {
		done = std::min(size, size_t(kBitmapHeaderSize - fPosition));
		std::memcpy(fHeaderBytes + fPosition, bytes, done);
		fPosition += done;
		if (fPosition == kBitmapHeaderSize) {
			if (status_t status = TakeHeader(); status != B_OK)
				return status;
		}
	}
	while (done < size) {
		const uint64 offset = fPosition - kBitmapHeaderSize;
		const uint64 row = offset / fRowBytes;
		const uint64 column = offset % fRowBytes;
		// A piece ends at the row's end at the latest: with 8-byte rows, 10 bytes arriving at
		// offset 4 are split into 4 and 6.
		const size_t count = size_t(std::min<uint64>(size - done, fRowBytes - column));
		// Bytes after the last row are counted but not stored.
		if (row < fHeight)
			PutRowBytes(row, column, bytes + done, count);
		done += count;
		fPosition += count;
	}
	return ssize_t(size);
}

bool RgbStream::Complete() const
{
	return fPrepared && fPosition >= kBitmapHeaderSize + uint64(fRowBytes) * fHeight;
}

status_t RgbStream::TakeHeader()
{
	const TranslatorBitmap header = bitmap_header_from_bytes(fHeaderBytes);
	const uint64 claimed = claimed_pixels(header);
	if (header.magic != B_TRANSLATOR_BITMAP || header.colors != B_RGB32 || claimed == 0)
		return B_BAD_VALUE;
	const BitmapGeometry geometry = *bounds_geometry(header.bounds);
	// Kept before the ceiling check, so that the message about an oversized picture can name its
	// size.
	fWidth = geometry.width;
	fHeight = geometry.height;
	if (claimed > fCeiling) {
		fOverCeiling = true;
		return B_NO_MEMORY;
	}
	// Dividing avoids the 32-bit overflow that 4 * fWidth could have. Longer rows pass, as they
	// may carry padding.
	if (header.rowBytes / 4 < fWidth)
		return B_BAD_VALUE;
	fRowBytes = header.rowBytes;
	if (fSized)
		fSized(fWidth, fHeight);
	if (status_t status = fMaker.Prepare(fWidth, fHeight, &fPicture); status != B_OK)
		return status;
	fPrepared = true;
	return B_OK;
}

// Bytes column .. column + count of a stored row; the bytes of the row's
// padding and the unused fourth byte of each pixel are dropped. Rows come
// whole from the readers, so whole pixels take the short way.
void RgbStream::PutRowBytes(uint64 row, uint64 column, const uint8* bytes, size_t count)
{
	uint8* out = fPicture.pixels + row * fPicture.stride;
	const uint64 end = std::min<uint64>(column + count, 4 * uint64(fWidth));
	for (uint64 at = column; at < end;) {
		const uint8* in = bytes + (at - column);
		if (at % 4 == 0 && at + 4 <= end) {
			uint8* pixel = out + at / 4 * 3;
			pixel[0] = in[2];
			pixel[1] = in[1];
			pixel[2] = in[0];
			at += 4;
			continue;
		}
		const unsigned channel = unsigned(at % 4);  // blue, green, red, unused
		// Byte 5 is the green of pixel 1 and lands at 3 + 2 - 1 = 4. This path serves pixels split
		// between two writes.
		if (channel < 3)
			out[at / 4 * 3 + 2 - channel] = *in;
		at++;
	}
}
