#include "maki_reader.h"

#include <cstring>

#include "../kits/support/byte_order.h"
#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "bitmap_stream.h"
#include "byte_shuffles.h"
#include "colour_table.h"
#include "maki_format.h"
#include "work_buffer.h"

namespace {

// The image is decoded over whole blocks: its width rounded up to 16
// columns and its height to 4 rows. An image of that geometry fills
// whole bytes of flag A; any other gets the flag A bytes its tiles
// start, and the columns and rows beyond its edges are dropped at the
// end.
struct MAKILayout {
	uint32 width, height;              // W and H of the image
	uint32 codedWidth, codedHeight;    // rounded up to whole blocks
	uint64 codedPixels;
	uint64 flagABytes, flagBBytes, pixelBytes;
	uint64 compressedBytes;
};

uint32 round_up(uint32 value, uint32 step) { return (value + step - 1) / step * step; }

CodecResult plan_layout(const MAKIHeader& header, MAKILayout* layout)
{
	if (header.xEnd <= header.xStart || header.yEnd <= header.yStart)
		return refused(Reason::kEmptyBounds);
	layout->width = uint32(header.xEnd) - header.xStart;
	layout->height = uint32(header.yEnd) - header.yStart;
	layout->codedWidth = round_up(layout->width, kMAKIBlockWidth);
	layout->codedHeight = round_up(layout->height, kMAKIBandHeight);
	layout->codedPixels = uint64(layout->codedWidth) * layout->codedHeight;
	if (4 * layout->codedPixels > UINT32_MAX)
		return refused(Reason::kImageTooLarge);
	const uint64 tiles = layout->codedPixels / (kMAKITileWidth * kMAKIBandHeight);
	layout->flagABytes = (tiles + 7) / 8;
	layout->flagBBytes = header.flagBSize;
	layout->pixelBytes = uint64(header.pixelASize) + header.pixelBSize;
	layout->compressedBytes = layout->flagABytes + layout->flagBBytes + layout->pixelBytes;
	// The compressed data share the work buffer with the planes decoded
	// from them, which begin at 2N.
	if (layout->compressedBytes > 2 * layout->codedPixels)
		return refused(Reason::kAreasBeyondWorkBuffer);
	return CodecResult{};
}

// Flag A and flag B into the flag plane (one bit per pixel pair, a byte
// per block row) at 2N. The plane is still zero, so only tiles with a set
// flag A bit are written.
CodecResult expand_flags(uint8* work, const MAKILayout& layout)
{
	const uint8* const flagA = work;
	const uint8* flagB = flagA + layout.flagABytes;
	const uint8* const flagBEnd = flagB + layout.flagBBytes;
	const uint32 blocks = layout.codedWidth / kMAKIBlockWidth;
	uint8* planeRow = work + 2 * layout.codedPixels;
	uint64 tile = 0;
	for (uint32 band = 0; band < layout.codedHeight / kMAKIBandHeight; band++) {
		for (uint32 block = 0; block < blocks; block++) {
			for (uint32 side = 0; side < 2; side++, tile++) {
				if ((flagA[tile >> 3] & (0x80 >> (tile & 7))) == 0)
					continue;
				if (flagBEnd - flagB < 2)
					return refused(Reason::kFlagBRunsOut);
				// The left tile takes the high nibbles, the right one the low.
				const uint32 shift = side == 0 ? 0 : 4;
				const uint8 nibbles[4] = {uint8(flagB[0] >> 4), uint8(flagB[0] & 0x0F),
					uint8(flagB[1] >> 4), uint8(flagB[1] & 0x0F)};
				flagB += 2;
				for (uint32 row = 0; row < kMAKIBandHeight; row++)
					planeRow[row * blocks + block] |= uint8((nibbles[row] << 4) >> shift);
			}
		}
		planeRow += kMAKIBandHeight * blocks;
	}
	return CodecResult{};
}

// Per flag plane byte: the pixel data bytes it takes, and where each of
// its 16 values comes from. A set pair bit takes the next data byte; the
// byte's high nibble is the pair's left value, its low nibble the right.
// Source k is data byte k; kNoSource, the byte after the eight a block
// may take, reads as zero.
constexpr uint8 kNoSource = 8;
struct BlockTable {
	uint8 dataBytes[256];
	alignas(16) uint8 sources[256][kMAKIBlockWidth];
	constexpr BlockTable() : dataBytes{}, sources{}
	{
		for (uint32 pairs = 0; pairs < 256; pairs++) {
			uint8 taken = 0;
			for (uint32 pair = 0; pair < 8; pair++) {
				const bool set = (pairs & (0x80 >> pair)) != 0;
				sources[pairs][2 * pair] = sources[pairs][2 * pair + 1] = set ? taken : kNoSource;
				taken += set ? 1 : 0;
			}
			dataBytes[pairs] = taken;
		}
	}
};
constexpr BlockTable kBlocks;

// One block row's 16 coded values from its plane byte and the data bytes
// at data, of which it may read eight whatever the byte takes.
inline void block_values(uint8 pairs, const uint8* data, uint8 values[kMAKIBlockWidth])
{
	const uint8* const sources = kBlocks.sources[pairs];
	uint8 bytes[kNoSource + 1];
	std::memcpy(bytes, data, kNoSource);
	bytes[kNoSource] = 0;
	for (uint32 k = 0; k < kMAKIBlockWidth; k += 2) {
		const uint8 byte = bytes[sources[k]];
		values[k] = uint8(byte >> 4);
		values[k + 1] = uint8(byte & 0x0F);
	}
}

// The rows of blocks that need no checks: the data bytes may be read
// eight at a time past what a block takes, as the work buffer goes on
// beyond them; a row that took more than there were is refused after it.
using FastRows = const uint8* (*)(const uint8* plane, const uint8* data, uint8* indices,
	const uint8* above, uint32 blocks);

const uint8* decode_row_portable(const uint8* plane, const uint8* data, uint8* indices,
	const uint8* above, uint32 blocks)
{
	for (uint32 block = 0; block < blocks; block++, indices += kMAKIBlockWidth) {
		const uint8 pairs = plane[block];
		uint8 values[kMAKIBlockWidth];
		block_values(pairs, data, values);
		data += kBlocks.dataBytes[pairs];
		uint64 words[2], aboveWords[2];
		std::memcpy(words, values, sizeof words);
		std::memcpy(aboveWords, above + size_t(block) * kMAKIBlockWidth, sizeof aboveWords);
		words[0] ^= aboveWords[0];
		words[1] ^= aboveWords[1];
		std::memcpy(indices, words, sizeof words);
	}
	return data;
}

#ifdef HG_BYTE_SHUFFLES
// With byte shuffles, a block is a handful of instructions: its data
// bytes are placed under both values of their pairs (the load leaves the
// source kNoSource zero), the nibbles split, the row above XORed in.
HG_WITH_BYTE_SHUFFLES const uint8* decode_row_shuffled(const uint8* plane,
	const uint8* data, uint8* indices, const uint8* above, uint32 blocks)
{
	const __m128i lowNibbles = _mm_set1_epi8(0x0F);
	const __m128i leftValues = _mm_set1_epi16(0x00FF);
	for (uint32 block = 0; block < blocks; block++, indices += kMAKIBlockWidth) {
		const uint8 pairs = plane[block];
		const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data));
		data += kBlocks.dataBytes[pairs];
		const __m128i placed = _mm_shuffle_epi8(bytes,
			_mm_load_si128(reinterpret_cast<const __m128i*>(kBlocks.sources[pairs])));
		const __m128i left = _mm_and_si128(_mm_srli_epi16(placed, 4), lowNibbles);
		const __m128i right = _mm_and_si128(placed, lowNibbles);
		const __m128i values = _mm_or_si128(_mm_and_si128(leftValues, left),
			_mm_andnot_si128(leftValues, right));
		const __m128i upper = _mm_loadu_si128(
			reinterpret_cast<const __m128i*>(above + size_t(block) * kMAKIBlockWidth));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(indices), _mm_xor_si128(values, upper));
	}
	return data;
}
#endif

FastRows choose_fast_rows()
{
#ifdef HG_BYTE_SHUFFLES
	if (has_byte_shuffles())
		return decode_row_shuffled;
#endif
	return decode_row_portable;
}

// The flag plane and the pixel data into the index plane at 3N. Each
// plane byte covers 16 pixels of a row: their coded values XOR the 16
// indices xorRows rows above (zeros above the first rows).
CodecResult decode_indices(uint8* work, const MAKILayout& layout, uint32 xorRows)
{
	static const FastRows fastRows = choose_fast_rows();
	// Above the first rows: as wide as the widest coded row.
	static const uint8 kZeroRow[65536] = {};
	const uint64 pixels = layout.codedPixels;
	const uint8* data = work + layout.flagABytes + layout.flagBBytes;
	const uint8* const dataEnd = work + layout.compressedBytes;
	const uint8* plane = work + 2 * pixels;
	uint8* indices = work + 3 * pixels;
	const size_t xorDistance = size_t(xorRows) * layout.codedWidth;
	const uint32 blocks = layout.codedWidth / kMAKIBlockWidth;
	for (uint32 y = 0; y < layout.codedHeight; y++) {
		const uint8* above = y >= xorRows ? indices - xorDistance : kZeroRow;
		data = fastRows(plane, data, indices, above, blocks);
		if (data > dataEnd)
			return refused(Reason::kPixelDataRunOut);
		plane += blocks;
		indices += layout.codedWidth;
	}
	return CodecResult{};
}

}  // namespace

CodecResult read_maki01(BPositionIO* in, BPositionIO* out, uint32 xorRows,
	const ReadChoices& choices, const WorkBufferSlot& workSlot)
{
	uint8 headerBytes[kMAKIHeaderSize];
	HG_TRY(short_means(Reason::kEndsInHeader, read_exactly(in, headerBytes, sizeof headerBytes)));
	const MAKIHeader header = maki_header_from_bytes(headerBytes);
	const bool doubled = doubling_decision(choices, (header.extFlags & kMAKIExt200Lines) != 0);

	MAKILayout layout;
	HG_TRY(plan_layout(header, &layout));
	TranslatorBitmap bitmap;
	HG_TRY(begin_reader_output(out, header.xStart, header.yStart, layout.width, layout.height,
		doubled, &bitmap));

	HG_TRY(allocate_work_buffer(workSlot, 4 * layout.codedPixels));
	uint8* const work = *workSlot.buffer;
	uint32 table[kColourTableCapacity];
	HG_TRY(read_colour_table(in, table, kMAKIColourCount));
	HG_TRY(short_means(Reason::kEndsInImageData,
		read_exactly(in, work, size_t(layout.compressedBytes))));
	HG_TRY(expand_flags(work, layout));
	HG_TRY(decode_indices(work, layout, xorRows));
	const uint8* plane = work + 3 * layout.codedPixels;
	return emit_index_rows(out, plane, layout.codedWidth, 0, layout.width, layout.height, doubled,
		table, work);
}
