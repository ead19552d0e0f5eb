/*
 * Examines a raw bitmap stream before it is translated and returns the reason to refuse it, or
 * nothing. The checks go from the header's own fields to the pixel limit, the geometry and finally
 * the length of the data. The stream is rewound before and after, and its record is cleared last,
 * once the reason has been drawn from it.
 */
#include "host/pipeline/bitmap_input.h"


#include "kits/translation/bitmap_header.h"
#include "kits/translation/pixel_ceiling.h"
#include "host/files/input_probe.h"
#include "host/pipeline/failure_reasons.h"
#include "host/pipeline/pixel_limit.h"

namespace {

std::optional<std::string> check_header(WatchedStream& input, uint64 pixelLimit)
{
	uint8 bytes[kBitmapHeaderSize];
	const ssize_t read = input.Read(bytes, sizeof bytes);
	if (read < 0)
		return unidentified_reason(status_t(read), input);
	if (size_t(read) < sizeof bytes)
		return std::string("the file ends early");
	const TranslatorBitmap header = bitmap_header_from_bytes(bytes);
	const uint64 pixels = claimed_pixels(header);
	if (header.colors != B_RGB32 || pixels == 0)
		return std::string("the header is malformed");
	if (auto refusal = pixel_limit_refusal(header, pixelLimit))
		return refusal;
	BitmapGeometry geometry;
	if (!bitmap_geometry(header, &geometry))
		return std::string("the header is malformed");
	const off_t end = input.Seek(0, SEEK_END);
	// A stream that cannot tell its end is let through. The sum is made in 64 bits, so a huge
	// dataSize cannot wrap round and pass; extra bytes after the pixels are accepted.
	if (end >= 0 && uint64(end) < kBitmapHeaderSize + uint64(header.dataSize))
		return std::string("the file ends early");
	return std::nullopt;
}

}  // namespace

std::optional<std::string> check_bitmap_input(WatchedStream& input, uint64 pixelLimit)
{
	input.Seek(0, SEEK_SET);
	auto failure = check_header(input, pixelLimit);
	input.Seek(0, SEEK_SET);
	input.Reset();
	return failure;
}
