// The MAKI01 file layout: signature block, header and colour table.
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
// the file and the writer, both free text that decoding never looks at.
constexpr size_t kMAKIMachineNameOffset = 8;
constexpr size_t kMAKIMachineNameSize = 4;
constexpr size_t kMAKIUserNameOffset = 12;
constexpr size_t kMAKIUserNameSize = 20;

// Big-endian 16-bit fields: flagBSize, pixelASize, pixelBSize, extFlags,
// xStart, yStart, xEnd, yEnd (both ends exclusive).
constexpr size_t kMAKIHeaderSize = 16;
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
