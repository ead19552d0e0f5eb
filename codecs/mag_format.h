// The MAG file layout shared by the reader and the writer.
#pragma once

#include "maki_format.h"

constexpr char kMAGSignature[] = "MAKI02  ";
constexpr uint8 kCommentTerminator = 0x1A;
constexpr size_t kMAGPrologueSize = 32;  // with an empty comment
constexpr size_t kMAGHeaderSize = 32;

// The prologue's fixed fields, after the signature: the machine or system
// that wrote the file and the writer's name, both free text.
constexpr size_t kMAGMachineNameOffset = 8;
constexpr size_t kMAGMachineNameSize = 4;
constexpr size_t kMAGUserNameOffset = 12;
constexpr size_t kMAGUserNameSize = 19;

// screenMode bits; the others carry no meaning.
constexpr uint8 kScreenMode256Colors = 0x80;
constexpr uint8 kScreenMode200Lines = 0x01;

// The 32-byte MAG header, little-endian on the file.
struct MAGHeader {
	uint8 machineCode = 0;  // the writing machine's code; written 0
	uint8 screenMode;
	uint16 xStart, yStart, xEnd, yEnd;  // the image's own bounds, inclusive
	uint32 flagAOffset, flagBOffset, flagBSize, pixelOffset, pixelSize;
};

// Of the first three bytes only the machine code is kept, for the file's
// record; the decoding never looks at it.
MAGHeader mag_header_from_bytes(const uint8 bytes[kMAGHeaderSize]);
void mag_header_to_bytes(const MAGHeader& header, uint8 bytes[kMAGHeaderSize]);

// Copy positions: for unit flag n, the source unit lies mag_dx[n] units
// to the left and mag_dy[n] rows up (both zero or negative).
extern const int8 mag_dx[16];
extern const int8 mag_dy[16];
