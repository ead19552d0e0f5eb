// A netpbm raster into a bitmap stream, one row at a time.
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../bitmap_header.h"
#include "pnm_codec.h"

namespace {

bool is_space(uint8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next plain sample: whitespace and comments, then a number of at
// most maxval; P1's digits stand alone.
status_t read_plain_sample(PNMInput& in, const PNMHeader& header, uint32* sample)
{
	uint8 c;
	for (;;) {
		HG_TRY(in.Next(&c));
		if (c == '#') {
			do {
				HG_TRY(in.Next(&c));
			} while (c != '\n' && c != '\r');
		} else if (!is_space(c)) {
			break;
		}
	}
	if (c < '0' || c > '9')
		return B_NO_TRANSLATOR;
	uint32 value = c - '0';
	if (!header.bits) {
		while (in.Peek(&c) == B_OK && c >= '0' && c <= '9') {
			value = value * 10 + (c - '0');
			if (value > header.maxval)
				return B_NO_TRANSLATOR;
			in.Next(&c);
		}
	}
	if (value > header.maxval)
		return B_NO_TRANSLATOR;
	*sample = value;
	return B_OK;
}

// One row's samples, header.depth a pixel, as numbers; samplesLeft counts
// down the plain samples still to come in the image.
status_t read_row_samples(PNMInput& in, const PNMHeader& header, std::vector<uint8>& raw,
	std::vector<uint32>& samples, uint64* samplesLeft)
{
	const size_t count = size_t(header.width) * header.depth;
	if (header.plain) {
		// Each sample left takes a digit, and but for PBM's a separator.
		const uint64 perSample = header.bits ? 1 : 2;
		for (size_t i = 0; i < count; i++) {
			in.SetLeastRemaining(perSample * (*samplesLeft)--);
			HG_TRY(read_plain_sample(in, header, &samples[i]));
		}
		return B_OK;
	}
	HG_TRY(in.Read(raw.data(), raw.size()));
	if (header.bits) {
		for (size_t x = 0; x < count; x++)
			samples[x] = (raw[x / 8] >> (7 - x % 8)) & 1;
		return B_OK;
	}
	const bool wide = header.SampleBytes() == 2;
	for (size_t i = 0; i < count; i++) {
		samples[i] = wide ? uint32(raw[2 * i]) << 8 | raw[2 * i + 1] : raw[i];
		if (samples[i] > header.maxval)
			return B_NO_TRANSLATOR;
	}
	return B_OK;
}

uint8 scaled(uint32 sample, uint32 maxval)
{
	return uint8((sample * 255 + maxval / 2) / maxval);
}

}  // namespace

status_t DecodePNM(PNMInput& in, const PNMHeader& header, BPositionIO* out)
{
	TranslatorBitmap bitmap;
	bitmap.magic = B_TRANSLATOR_BITMAP;
	bitmap.bounds = BRect(0, 0, float(header.width - 1), float(header.height - 1));
	bitmap.rowBytes = 4 * header.width;
	bitmap.colors = B_RGB32;
	// A picture whose pixels no bitmap stream can count is a sound PNM
	// file all the same: its header, with the most data a stream can
	// count, still tells the host its size, and the decoding ends there.
	const uint64 dataSize = uint64(bitmap.rowBytes) * header.height;
	if (dataSize > UINT32_MAX - kBitmapHeaderSize) {
		bitmap.dataSize = uint32(UINT32_MAX - kBitmapHeaderSize) & ~uint32(3);
		uint8 bytes[kBitmapHeaderSize];
		bitmap_header_to_bytes(bitmap, bytes);
		HG_TRY(write_exactly(out, bytes, sizeof bytes));
		return B_NO_MEMORY;
	}
	bitmap.dataSize = uint32(dataSize);

	std::vector<uint8> raw, pixels;
	std::vector<uint32> rowSamples;
	try {
		raw.resize(header.plain ? 0 : header.RawRowBytes());
		rowSamples.resize(size_t(header.width) * header.depth);
		pixels.resize(bitmap.rowBytes);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	HG_TRY(begin_bitmap_stream(bitmap, out));
	uint64 samplesLeft = uint64(header.width) * header.height * header.depth;
	in.SetLeastRemaining(header.RawRowBytes() * header.height);

	// Which samples give red, green and blue; grey gives all three. PBM's
	// 1 is black, so its bits are turned over.
	const uint32 depth = header.depth;
	const bool colour = depth >= 3;
	const uint32 maxval = header.maxval;
	for (uint32 y = 0; y < header.height; y++) {
		HG_TRY(read_row_samples(in, header, raw, rowSamples, &samplesLeft));
		for (uint32 x = 0; x < header.width; x++) {
			const uint32* pixel = &rowSamples[size_t(x) * depth];
			uint8* to = &pixels[4 * size_t(x)];
			if (header.bits) {
				to[0] = to[1] = to[2] = pixel[0] != 0 ? 0 : 255;
			} else if (colour) {
				to[0] = scaled(pixel[2], maxval);
				to[1] = scaled(pixel[1], maxval);
				to[2] = scaled(pixel[0], maxval);
			} else {
				to[0] = to[1] = to[2] = scaled(pixel[0], maxval);
			}
			to[3] = 0;
		}
		HG_TRY(write_exactly(out, pixels.data(), pixels.size()));
	}
	return B_OK;
}
