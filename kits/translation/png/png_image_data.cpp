#include "png_image_data.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#ifdef HG_LIBDEFLATE_SONAME
#include "../../support/loaded_symbol.h"
#endif

namespace {

// Close to the smallest output for little more time than zlib's default;
// the higher levels cost several times as much for a few percent.
constexpr int kCompressionLevel = 8;

// Up to this many bytes of rows, zlib (already loaded with libpng) with a
// window and hash table cut to the data costs less than setting up
// libdeflate's compressor, whose tables alone take hundreds of kilobytes,
// each page of them touched for a picture of a few thousand pixels. At
// its level 7 the stream is as small as at 9 within a byte or two, in
// half the time.
constexpr size_t kSmallRawSize = 4096;
constexpr int kSmallCompressionLevel = 7;

// libdeflate's calls that compress a picture.
struct DeflateCalls {
	decltype(&libdeflate_alloc_compressor) allocCompressor;
	decltype(&libdeflate_zlib_compress_bound) compressBound;
	decltype(&libdeflate_zlib_compress) compress;
	decltype(&libdeflate_free_compressor) freeCompressor;
};

#ifdef HG_LIBDEFLATE_SONAME
// Loaded by its name the first time a picture larger than a small one is
// compressed, not linked, so that a small conversion maps no more than it
// uses; kept for the life of the process, as a linked library would be.
// Null when it cannot be loaded.
const DeflateCalls* deflate_calls()
{
	static const DeflateCalls* const loaded = []() -> const DeflateCalls* {
		void* library = dlopen(HG_LIBDEFLATE_SONAME, RTLD_NOW | RTLD_LOCAL);
		static DeflateCalls calls;
		const bool found = library != nullptr
			&& resolve_symbol(library, "libdeflate_alloc_compressor", &calls.allocCompressor)
			&& resolve_symbol(library, "libdeflate_zlib_compress_bound", &calls.compressBound)
			&& resolve_symbol(library, "libdeflate_zlib_compress", &calls.compress)
			&& resolve_symbol(library, "libdeflate_free_compressor", &calls.freeCompressor);
		return found ? &calls : nullptr;
	}();
	return loaded;
}
#else
const DeflateCalls* deflate_calls()
{
	static const DeflateCalls calls{libdeflate_alloc_compressor, libdeflate_zlib_compress_bound,
		libdeflate_zlib_compress, libdeflate_free_compressor};
	return &calls;
}
#endif

// The zlib stream of the rows by zlib in one piece, into a buffer from
// malloc.
bool compress_with_zlib(const uint8* raw, size_t rawSize, uint8** data, size_t* size)
{
	int windowBits = 9;
	while (windowBits < 15 && (size_t(1) << windowBits) < rawSize)
		windowBits++;
	// A hash table as large as the window: every position its own chain.
	const int memoryLevel = std::max(1, windowBits - 7);
	z_stream stream{};
	if (deflateInit2(&stream, kSmallCompressionLevel, Z_DEFLATED, windowBits, memoryLevel,
			Z_DEFAULT_STRATEGY) != Z_OK)
		return false;
	const size_t bound = deflateBound(&stream, uLong(rawSize));
	uint8* compressed = static_cast<uint8*>(std::malloc(bound));
	bool done = false;
	if (compressed != nullptr) {
		stream.next_in = const_cast<uint8*>(raw);
		stream.avail_in = uInt(rawSize);
		stream.next_out = compressed;
		stream.avail_out = uInt(bound);
		done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
	}
	*size = stream.total_out;
	deflateEnd(&stream);
	if (!done) {
		std::free(compressed);
		return false;
	}
	*data = compressed;
	return true;
}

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

// Every row behind its filter type, 0.
void pack_rows(const uint8* indices, uint32 width, uint32 height, int depth, uint8* raw)
{
	const size_t rowBytes = (size_t(width) * uint32(depth) + 7) / 8;
	for (uint32 y = 0; y < height; y++) {
		uint8* row = raw + size_t(y) * (1 + rowBytes);
		row[0] = PNG_FILTER_VALUE_NONE;
		pack_row(indices + size_t(y) * width, width, depth, row + 1);
	}
}

}  // namespace

bool compress_indexed_rows(const uint8* indices, uint32 width, uint32 height, int depth,
	uint8** data, size_t* size)
{
	const size_t rowBytes = (size_t(width) * uint32(depth) + 7) / 8;
	const size_t rawSize = (1 + rowBytes) * height;
	uint8* raw = static_cast<uint8*>(std::malloc(rawSize));
	// Without libdeflate, which the package depends on, the picture is
	// still written, by zlib.
	const DeflateCalls* deflate = rawSize > kSmallRawSize ? deflate_calls() : nullptr;
	if (deflate == nullptr) {
		if (raw == nullptr)
			return false;
		pack_rows(indices, width, height, depth, raw);
		const bool done = compress_with_zlib(raw, rawSize, data, size);
		std::free(raw);
		return done;
	}
	libdeflate_compressor* compressor = deflate->allocCompressor(kCompressionLevel);
	const size_t bound = compressor != nullptr ? deflate->compressBound(compressor, rawSize) : 0;
	uint8* compressed = compressor != nullptr ? static_cast<uint8*>(std::malloc(bound)) : nullptr;
	if (raw == nullptr || compressed == nullptr) {
		std::free(raw);
		std::free(compressed);
		deflate->freeCompressor(compressor);
		return false;
	}
	pack_rows(indices, width, height, depth, raw);
	// The bound always holds the stream.
	*size = deflate->compress(compressor, raw, rawSize, compressed, bound);
	*data = compressed;
	std::free(raw);
	deflate->freeCompressor(compressor);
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
