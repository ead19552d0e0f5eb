/*
 * Converts the 32-byte MAG header to and from a MAGHeader field by field at fixed offsets, so that
 * neither struct padding nor the host's byte order reaches the file, and holds the copy steps that
 * unit flags select.
 */
#include "mag_format.h"

#include <cstring>

#include "../kits/support/byte_order.h"

// Steps are zero or negative, and the reader negates them into a distance: at 16 colours and W =
// 640, flag 5 (-1, -1) copies from 640 + 4 = 644 bytes back in the plane.
const int8 mag_dx[16] = {0, -1, -2, -4, 0, -1, 0, -1, -2, 0, -1, -2, 0, -1, -2, 0};
const int8 mag_dy[16] = {0, 0, 0, 0, -1, -1, -2, -2, -2, -4, -4, -4, -8, -8, -8, -16};

MAGHeader mag_header_from_bytes(const uint8 bytes[kMAGHeaderSize])
{
	MAGHeader header;
	header.machineCode = bytes[kMAGMachineCodeField];
	header.screenMode = bytes[kMAGScreenModeField];
	header.xStart = load_le16(bytes + kMAGXStartField);
	header.yStart = load_le16(bytes + kMAGYStartField);
	header.xEnd = load_le16(bytes + kMAGXEndField);
	header.yEnd = load_le16(bytes + kMAGYEndField);
	header.flagAOffset = load_le32(bytes + kMAGFlagAOffsetField);
	header.flagBOffset = load_le32(bytes + kMAGFlagBOffsetField);
	header.flagBSize = load_le32(bytes + kMAGFlagBSizeField);
	header.pixelOffset = load_le32(bytes + kMAGPixelOffsetField);
	header.pixelSize = load_le32(bytes + kMAGPixelSizeField);
	return header;
}

void mag_header_to_bytes(const MAGHeader& header, uint8 bytes[kMAGHeaderSize])
{
	// No store below sets bytes 0 and 2, so without this they would carry the caller's leftover
	// memory.
	std::memset(bytes, 0, kMAGHeaderSize);
	bytes[kMAGMachineCodeField] = header.machineCode;
	bytes[kMAGScreenModeField] = header.screenMode;
	store_le16(bytes + kMAGXStartField, header.xStart);
	store_le16(bytes + kMAGYStartField, header.yStart);
	store_le16(bytes + kMAGXEndField, header.xEnd);
	store_le16(bytes + kMAGYEndField, header.yEnd);
	store_le32(bytes + kMAGFlagAOffsetField, header.flagAOffset);
	store_le32(bytes + kMAGFlagBOffsetField, header.flagBOffset);
	store_le32(bytes + kMAGFlagBSizeField, header.flagBSize);
	store_le32(bytes + kMAGPixelOffsetField, header.pixelOffset);
	store_le32(bytes + kMAGPixelSizeField, header.pixelSize);
}
