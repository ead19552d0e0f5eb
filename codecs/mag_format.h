// The MAG file layout shared by the reader and the writer.
#pragma once

#include "maki_format.h"

constexpr char kMAGSignature[] = "MAKI02  ";
constexpr uint8 kCommentTerminator = 0x1A;
constexpr size_t kMAGPrologueSize = 32;  // with an empty comment
constexpr size_t kMAGHeaderSize = 32;

// screenMode bits; the others carry no meaning.
constexpr uint8 kScreenMode256Colors = 0x80;
constexpr uint8 kScreenMode200Lines = 0x01;

// The 32-byte MAG header, little-endian on the file.
struct MAGHeader {
	uint8 screenMode;
	uint16 xStart, yStart, xEnd, yEnd;  // the image's own bounds, inclusive
	uint32 flagAOffset, flagBOffset, flagBSize, pixelOffset, pixelSize;
};

// The first three bytes are written 0 and never interpreted.
MAGHeader mag_header_from_bytes(const uint8 bytes[kMAGHeaderSize]);
void mag_header_to_bytes(const MAGHeader& header, uint8 bytes[kMAGHeaderSize]);

// Copy positions: for unit flag n, the source unit lies mag_dx[n] units
// to the left and mag_dy[n] rows up (both zero or negative).
extern const int8 mag_dx[16];
extern const int8 mag_dy[16];
