#include "mag_format.h"

#include <cstring>

#include "../kits/support/byte_order.h"

const int8 mag_dx[16] = {0, -1, -2, -4, 0, -1, 0, -1, -2, 0, -1, -2, 0, -1, -2, 0};
const int8 mag_dy[16] = {0, 0, 0, 0, -1, -1, -2, -2, -2, -4, -4, -4, -8, -8, -8, -16};

MAGHeader mag_header_from_bytes(const uint8 bytes[kMAGHeaderSize])
{
	MAGHeader header;
	header.machineCode = bytes[1];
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

void mag_header_to_bytes(const MAGHeader& header, uint8 bytes[kMAGHeaderSize])
{
	std::memset(bytes, 0, kMAGHeaderSize);
	bytes[1] = header.machineCode;
	bytes[3] = header.screenMode;
	store_le16(bytes + 4, header.xStart);
	store_le16(bytes + 6, header.yStart);
	store_le16(bytes + 8, header.xEnd);
	store_le16(bytes + 10, header.yEnd);
	store_le32(bytes + 12, header.flagAOffset);
	store_le32(bytes + 16, header.flagBOffset);
	store_le32(bytes + 20, header.flagBSize);
	store_le32(bytes + 24, header.pixelOffset);
	store_le32(bytes + 28, header.pixelSize);
}
