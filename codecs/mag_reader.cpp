#include "mag_reader.h"

#include <algorithm>
#include <cstring>

#include "../addon/buffer_slots.h"
#include "../kits/support/byte_order.h"
#include "bitmap_stream.h"
#include "colour_table.h"
#include "mag_format.h"
#include "status.h"
#include "stream_io.h"
#include "work_buffer.h"

namespace {

struct MAGHeader {
	uint8 screenMode;
	uint16 xStart, yStart, xEnd, yEnd;
	uint32 flagAOffset, flagBOffset, flagBSize, pixelOffset, pixelSize;
};

MAGHeader parse_header(const uint8 bytes[kMAGHeaderSize])
{
	MAGHeader header;
	header.screenMode = bytes[3];
	header.xStart = load_le16(bytes + 4);
	header.yStart = load_le16(bytes + 6);
	header.xEnd = load_le16(bytes + 8);
	header.yEnd = load_le16(bytes + 10);
	header.flagAOffset = load_le32(bytes + 12);
	header.flagBOffset = load_le32(bytes + 16);
	header.flagBSize = load_le32(bytes + 20);
	header.pixelOffset = load_le32(bytes + 24);
	header.pixelSize = load_le32(bytes + 28);
	return header;
}

// Where the parts of a file lie: the coded area and the three areas, each
// with the bytes kept of it. Offsets count from the MAG header's first
// byte.
struct MAGLayout {
	uint32 colourCount;      // E
	uint32 unitPixels;       // K
	uint32 alignedStart;     // Xa
	uint32 codedWidth;       // W
	uint32 codedHeight;      // D
	uint64 codedPixels;      // N
	uint64 flagABytes;       // the bytes the flag A bits of all rows fill
	uint64 flagBBytes;
	uint64 areaBytes;        // flag A, flag B and pixel data as kept
};

// Checks everything the header alone can show to be wrong, before any
// output is written. A file may leave gaps between its parts (each area
// starts at its own offset); an offset that points back into the colour
// table or an earlier area is malformed.
status_t plan_layout(const MAGHeader& header, MAGLayout* layout)
{
	if (header.xStart > header.xEnd || header.yStart > header.yEnd)
		return B_NO_TRANSLATOR;
	const bool colours256 = (header.screenMode & kScreenMode256Colors) != 0;
	layout->colourCount = colours256 ? 256 : 16;
	layout->unitPixels = colours256 ? 2 : 4;
	const uint32 alignMask = colours256 ? 3 : 7;
	layout->alignedStart = header.xStart & ~alignMask;
	layout->codedWidth = (uint32(header.xEnd) | alignMask) - layout->alignedStart + 1;
	layout->codedHeight = uint32(header.yEnd) - header.yStart + 1;
	layout->codedPixels = uint64(layout->codedWidth) * layout->codedHeight;
	if (4 * layout->codedPixels > UINT32_MAX)
		return B_NO_TRANSLATOR;

	// One flag A bit per flag byte, two units to a flag byte.
	const uint64 flagBits = layout->codedPixels / (2 * layout->unitPixels);
	layout->flagABytes = (flagBits + 7) / 8;
	const uint64 tableEnd = kMAGHeaderSize + 3 * layout->colourCount;
	const uint64 flagAEnd = uint64(header.flagAOffset) + layout->flagABytes;
	if (header.flagAOffset < tableEnd || header.flagBOffset < flagAEnd
		|| header.pixelOffset < header.flagBOffset)
		return B_NO_TRANSLATOR;
	layout->flagBBytes = std::min<uint64>(header.pixelOffset - header.flagBOffset, header.flagBSize);
	layout->areaBytes = layout->flagABytes + layout->flagBBytes + header.pixelSize;
	// The areas share the work buffer with the planes decoded from them.
	if (layout->areaBytes > 2 * layout->codedPixels)
		return B_NO_TRANSLATOR;
	return B_OK;
}

// Reads the three areas to the start of the work buffer, each from its
// own offset, dropping whatever lies between them. The stream stands at
// the end of the colour table.
status_t read_areas(BPositionIO* in, const MAGHeader& header, const MAGLayout& layout,
	uint8* work)
{
	struct Area { uint64 offset, bytes; };
	const Area areas[] = {{header.flagAOffset, layout.flagABytes},
		{header.flagBOffset, layout.flagBBytes}, {header.pixelOffset, header.pixelSize}};
	uint64 position = kMAGHeaderSize + 3 * layout.colourCount;
	for (const Area& area : areas) {
		HG_TRY(skip_exactly(in, area.offset - position));
		HG_TRY(read_exactly(in, work, size_t(area.bytes)));
		work += area.bytes;
		position = area.offset + area.bytes;
	}
	return B_OK;
}

// Rebuilds the index plane from the areas. The unit flags of a row are
// expanded as the row is decoded, from the running flag bytes kept in the
// flag row; units of K index bytes are copied whole.
template <uint32 K>
status_t decode_units(uint8* work, const MAGLayout& layout)
{
	const uint32 width = layout.codedWidth;
	const uint64 pixels = layout.codedPixels;
	const uint8* flagA = work;
	const uint8* flagB = flagA + layout.flagABytes;
	const uint8* const flagBEnd = flagB + layout.flagBBytes;
	const uint8* data = flagBEnd;
	const uint8* const dataEnd = work + layout.areaBytes;
	// Still zero: it stands for the all-zero row above the first.
	uint8* const flagRow = work + 5 * pixels / 2;
	uint8* const plane = work + 3 * pixels;

	// A copy of flag f reads the unit back[f] bytes before its own, which
	// must not lie before the plane's first byte.
	size_t back[16];
	for (size_t f = 0; f < 16; f++)
		back[f] = size_t(-(int64(mag_dy[f]) * width + int64(mag_dx[f]) * K));

	// Nibble pairs of a 16-colour literal byte, as two index bytes.
	uint8 nibbles[256][2];
	for (uint32 b = 0; b < 256; b++) {
		nibbles[b][0] = uint8(b >> 4);
		nibbles[b][1] = uint8(b & 0x0F);
	}

	const uint32 columns = width / (2 * K);
	uint64 flagBit = 0;
	uint8* unit = plane;
	for (uint32 y = 0; y < layout.codedHeight; y++) {
		for (uint32 j = 0; j < columns; j++, flagBit++) {
			if (flagA[flagBit >> 3] & (0x80 >> (flagBit & 7))) {
				if (flagB == flagBEnd)
					return B_NO_TRANSLATOR;
				flagRow[j] ^= *flagB++;
			}
			const uint8 flagPair = flagRow[j];
			for (uint8 flag : {uint8(flagPair >> 4), uint8(flagPair & 0x0F)}) {
				if (flag != 0) {
					if (size_t(unit - plane) < back[flag])
						return B_NO_TRANSLATOR;
					std::memcpy(unit, unit - back[flag], K);
				} else {
					if (dataEnd - data < 2)
						return B_NO_TRANSLATOR;
					if constexpr (K == 4) {
						std::memcpy(unit, nibbles[data[0]], 2);
						std::memcpy(unit + 2, nibbles[data[1]], 2);
					} else {
						std::memcpy(unit, data, 2);
					}
					data += 2;
				}
				unit += K;
			}
		}
	}
	return B_OK;
}

}  // namespace

status_t read_mag(BPositionIO* in, BPositionIO* out, const uint8 signatureBlock[kSignatureBlockSize])
{
	// The comment runs to the first terminator from byte 31 on; it is read
	// a byte at a time so that nothing past it is taken from the stream.
	if (signatureBlock[kSignatureBlockSize - 1] != kCommentTerminator) {
		uint8 byte;
		do {
			HG_TRY(read_exactly(in, &byte, 1));
		} while (byte != kCommentTerminator);
	}
	uint8 headerBytes[kMAGHeaderSize];
	HG_TRY(read_exactly(in, headerBytes, sizeof headerBytes));
	const MAGHeader header = parse_header(headerBytes);
	const bool doubled = doubling_decision((header.screenMode & kScreenMode200Lines) != 0);

	MAGLayout layout;
	HG_TRY(plan_layout(header, &layout));
	TranslatorBitmap bitmap;
	HG_TRY(reader_bitmap_header(header.xStart, header.yStart,
		uint32(header.xEnd) - header.xStart + 1, layout.codedHeight, doubled, &bitmap));
	HG_TRY(begin_bitmap_stream(bitmap, out));

	HG_TRY(allocate_work_buffer(&wb, 4 * layout.codedPixels));
	uint32 table[kColourTableCapacity];
	HG_TRY(read_colour_table(in, table, layout.colourCount));
	HG_TRY(read_areas(in, header, layout, wb));
	if (layout.unitPixels == 4)
		HG_TRY(decode_units<4>(wb, layout));
	else
		HG_TRY(decode_units<2>(wb, layout));
	indices_to_pixels(wb, size_t(layout.codedPixels), table);

	const size_t rowStride = 4 * size_t(layout.codedWidth);
	return emit_rows(out, wb, 4 * size_t(header.xStart - layout.alignedStart), rowStride,
		layout.codedHeight, bitmap.rowBytes, doubled);
}
