// A bitmap stream into a raw PPM or a PAM, one row at a time: neither
// format needs anything of the image before its first row.
#include <cstdio>
#include <new>
#include <vector>

#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../bitmap_header.h"
#include "pnm_codec.h"

// Checks the bitmap header, writes the text header, then turns each row's blue, green, red, unused
// bytes into red, green, blue. Only B_RGB32 with a geometry that bitmap_geometry accepts is taken.
// Both row buffers are allocated before the first write, so a refused header or B_NO_MEMORY leaves
// the output untouched.
status_t EncodePNM(BPositionIO* in, BPositionIO* out, bool pam)
{
	uint8 headerBytes[kBitmapHeaderSize];
	HG_TRY(read_exactly(in, headerBytes, sizeof headerBytes));
	const TranslatorBitmap header = bitmap_header_from_bytes(headerBytes);
	BitmapGeometry geometry;
	if (header.colors != B_RGB32 || !bitmap_geometry(header, &geometry))
		return B_NO_TRANSLATOR;

	char text[160];
	const int length = pam
		? std::snprintf(text, sizeof text,
			"P7\nWIDTH %u\nHEIGHT %u\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
			unsigned(geometry.width), unsigned(geometry.height))
		: std::snprintf(text, sizeof text, "P6\n%u %u\n255\n", unsigned(geometry.width),
			unsigned(geometry.height));
	const uint64 rasterSize = 3 * uint64(geometry.width) * geometry.height;

	std::vector<uint8> row, rgb;
	try {
		row.resize(geometry.rowBytes);
		rgb.resize(3 * size_t(geometry.width));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	HG_TRY(set_output_size(out, uint64(length) + rasterSize));
	HG_TRY(write_exactly(out, text, size_t(length)));
	for (uint32 y = 0; y < geometry.height; y++) {
		// The whole stored row is read, since the next one starts after rowBytes; bytes beyond 4 *
		// width are dropped by the loop below.
		HG_TRY(read_exactly(in, row.data(), row.size()));
		for (uint32 x = 0; x < geometry.width; x++) {
			rgb[3 * x] = row[4 * x + 2];
			rgb[3 * x + 1] = row[4 * x + 1];
			rgb[3 * x + 2] = row[4 * x];
		}
		HG_TRY(write_exactly(out, rgb.data(), rgb.size()));
	}
	return B_OK;
}
