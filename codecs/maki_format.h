// The MAKI01 file format (variants MAKI01A and MAKI01B), and the
// signature block that MAKI and MAG files share.
//
// A MAKI01 file holds a 16-colour image. Offsets are bytes; the header's
// fields are big-endian 16-bit values. The image is W = xEnd - xStart
// pixels wide and H = yEnd - yStart rows high (both ends exclusive), with
// N = W x H pixels; the layout is made for W a multiple of 16 and H a
// multiple of 4.
//
//   offset                 size        contents
//   0                      8           signature "MAKI01A " or "MAKI01B "
//   8                      4           machineName, free text
//   12                     20          userName, free text
//   32                     16          MAKI header (below)
//   48                     48          colour table: green, red, blue for
//                                      each of the 16 indices
//   96                     N / 256     flag A
//   96 + N / 256           flagBSize   flag B
//   after flag B           pixelASize  pixel A
//   after pixel A          pixelBSize  pixel B; nothing after it is read
//
// MAKI header:
//
//   offset size field       meaning
//   0      2    flagBSize   length of flag B
//   2      2    pixelASize  length of pixel A
//   4      2    pixelBSize  length of pixel B
//   6      2    extFlags    bit 0: made for a 200-line screen
//   8      2    xStart      the image's left column
//   10     2    yStart      top row
//   12     2    xEnd        the column after the right edge
//   14     2    yEnd        the row after the bottom edge
//
// A tile is 8 x 4 pixels, a block two tiles side by side, a band a row of
// blocks. Flag A has one bit per tile, most significant first, blocks left
// to right and bands from the top; a set bit takes two flag B bytes, one
// bit per pixel pair of the tile (its four rows' nibbles in turn). A set
// pair bit takes one byte of pixel data (pixel A, then pixel B), the
// left pixel's value in the high nibble; a clear one gives 0. A pixel's
// colour index is its value XOR the index two rows (MAKI01A) or four rows
// (MAKI01B) above it, zero above the image.
#pragma once

#include <cstring>

#include "../kits/support/support_defs.h"

constexpr size_t kSignatureSize = 8;
constexpr size_t kSignatureBlockSize = 32;
constexpr char kMAKI01ASignature[] = "MAKI01A ";
constexpr char kMAKI01BSignature[] = "MAKI01B ";

// A pixel's colour index is its coded value XOR the index this many rows
// above it.
constexpr uint32 kMAKI01AXorRows = 2;
constexpr uint32 kMAKI01BXorRows = 4;

// After the signature, the signature block names the machine that wrote
// the file and the writer; decoding never looks at them.
constexpr size_t kMAKIMachineNameOffset = 8;
constexpr size_t kMAKIMachineNameSize = 4;
constexpr size_t kMAKIUserNameOffset = 12;
constexpr size_t kMAKIUserNameSize = 20;

constexpr size_t kMAKIHeaderOffset = 32;
constexpr size_t kMAKIHeaderSize = 16;

// Offsets of the MAKI header's fields from its first byte.
constexpr size_t kMAKIFlagBSizeField = 0;
constexpr size_t kMAKIPixelASizeField = 2;
constexpr size_t kMAKIPixelBSizeField = 4;
constexpr size_t kMAKIExtFlagsField = 6;
constexpr size_t kMAKIXStartField = 8;
constexpr size_t kMAKIYStartField = 10;
constexpr size_t kMAKIXEndField = 12;
constexpr size_t kMAKIYEndField = 14;

constexpr uint16 kMAKIExt200Lines = 0x0001;

struct MAKIHeader {
	uint16 flagBSize, pixelASize, pixelBSize, extFlags;
	uint16 xStart, yStart, xEnd, yEnd;
};

MAKIHeader maki_header_from_bytes(const uint8 bytes[kMAKIHeaderSize]);

// Flag A has one bit per tile of 8 x 4 pixels; a block is two tiles side
// by side, and each flag plane byte covers one row of a block.
constexpr uint32 kMAKITileWidth = 8;
constexpr uint32 kMAKIBlockWidth = 16;
constexpr uint32 kMAKIBandHeight = 4;
constexpr size_t kMAKIColourCount = 16;
constexpr size_t kMAKIColourTableSize = 3 * kMAKIColourCount;

// 'a' or 'b' when the signature block starts with a MAKI01 signature,
// else 0.
inline char maki_variant_letter(const uint8* block)
{
	if (std::memcmp(block, kMAKI01ASignature, kSignatureSize) == 0)
		return 'a';
	if (std::memcmp(block, kMAKI01BSignature, kSignatureSize) == 0)
		return 'b';
	return 0;
}
