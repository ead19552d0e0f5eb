#include "maki_format.h"

#include "../kits/support/byte_order.h"

MAKIHeader maki_header_from_bytes(const uint8 bytes[kMAKIHeaderSize])
{
	MAKIHeader header;
	header.flagBSize = load_be16(bytes + 0);
	header.pixelASize = load_be16(bytes + 2);
	header.pixelBSize = load_be16(bytes + 4);
	header.extFlags = load_be16(bytes + 6);
	header.xStart = load_be16(bytes + 8);
	header.yStart = load_be16(bytes + 10);
	header.xEnd = load_be16(bytes + 12);
	header.yEnd = load_be16(bytes + 14);
	return header;
}
