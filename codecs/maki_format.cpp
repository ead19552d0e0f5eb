/*
 * Loads the MAKI header field by field from big-endian bytes, whatever the host's byte order.
 */
#include "maki_format.h"

#include "../kits/support/byte_order.h"

MAKIHeader maki_header_from_bytes(const uint8 bytes[kMAKIHeaderSize])
{
	MAKIHeader header;
	header.flagBSize = load_be16(bytes + kMAKIFlagBSizeField);
	header.pixelASize = load_be16(bytes + kMAKIPixelASizeField);
	header.pixelBSize = load_be16(bytes + kMAKIPixelBSizeField);
	header.extFlags = load_be16(bytes + kMAKIExtFlagsField);
	header.xStart = load_be16(bytes + kMAKIXStartField);
	header.yStart = load_be16(bytes + kMAKIYStartField);
	// Ends are exclusive and unchecked here; plan_layout refuses one not beyond its start.
	header.xEnd = load_be16(bytes + kMAKIXEndField);
	header.yEnd = load_be16(bytes + kMAKIYEndField);
	return header;
}
