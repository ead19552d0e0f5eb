#include "png_image_data.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Close to the smallest output for little more time than zlib's default;
// the higher levels cost several times as much for a few percent.
constexpr int kCompressionLevel = 8;

void pack_row(const uint8* indices, uint32 width, int depth, uint8* packed)
{
	if (depth == 8) {
		std::memcpy(packed, indices, width);
		return;
	}
	// The leftmost pixel in the most significant bits, as PNG has them.
	const uint32 perByte = 8 / uint32(depth);
	const size_t bytes = (size_t(width) * uint32(depth) + 7) / 8;
	for (size_t b = 0; b < bytes; b++) {
		uint8 byte = 0;
		for (uint32 k = 0; k < perByte; k++) {
			const size_t x = b * perByte + k;
			const uint8 index = x < width ? indices[x] : 0;
			byte = uint8(byte | (index << (8 - uint32(depth) * (k + 1))));
		}
		packed[b] = byte;
	}
}

}  // namespace

bool compress_indexed_rows(const uint8* indices, uint32 width, uint32 height, int depth,
	uint8** data, size_t* size)
{
	const size_t rowBytes = (size_t(width) * uint32(depth) + 7) / 8;
	const size_t rawSize = (1 + rowBytes) * height;
	uint8* raw = static_cast<uint8*>(std::malloc(rawSize));
	libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressionLevel);
	const size_t bound = compressor != nullptr ? libdeflate_zlib_compress_bound(compressor, rawSize)
		: 0;
	uint8* compressed = compressor != nullptr ? static_cast<uint8*>(std::malloc(bound)) : nullptr;
	if (raw == nullptr || compressed == nullptr) {
		std::free(raw);
		std::free(compressed);
		libdeflate_free_compressor(compressor);
		return false;
	}
	for (uint32 y = 0; y < height; y++) {
		uint8* row = raw + size_t(y) * (1 + rowBytes);
		row[0] = PNG_FILTER_VALUE_NONE;
		pack_row(indices + size_t(y) * width, width, depth, row + 1);
	}
	// The bound always holds the stream.
	*size = libdeflate_zlib_compress(compressor, raw, rawSize, compressed, bound);
	*data = compressed;
	std::free(raw);
	libdeflate_free_compressor(compressor);
	return true;
}

void write_image_data_and_end(png_structp png, const uint8* data, size_t size)
{
	static const png_byte kIDAT[] = "IDAT";
	static const png_byte kIEND[] = "IEND";
	for (size_t at = 0; at < size; at += kIDATChunkSize)
		png_write_chunk(png, kIDAT, data + at, std::min(kIDATChunkSize, size - at));
	png_write_chunk(png, kIEND, nullptr, 0);
}
