// The MAG file format, shared by the reader, the writer and the file's
// record.
//
// A MAG file holds an image of 16 or 256 colours. All offsets below are
// bytes; the MAG header's fields are little-endian. The letters used here
// and in the code:
//
//   E   colour count: 256 when screenMode's 256-colour flag is set, else 16
//   K   pixels per pixel unit: 4 at 16 colours (4-bit indices), 2 at 256
//   Xa  aligned start column: xStart rounded down to a multiple of 8 (16
//       colours) or 4 (256 colours)
//   W   coded width: from Xa to xEnd rounded up to the column before the
//       next multiple of 8 (or 4); a multiple of 8 (or 4)
//   D   coded height: yEnd - yStart + 1
//   N   pixels of the coded area, W x D
//
// File layout (n is the length of the comment, H = 32 + n the offset of
// the MAG header, from whose first byte the areas' offsets count):
//
//   offset           size                       contents
//   0                8                          signature "MAKI02  "
//   8                4                          machineName, free text
//   12               19                         userName, free text
//   31               n                          comment, without 0x1A
//   31 + n           1                          comment terminator 0x1A
//   H                32                         MAG header (below)
//   H + 32           3 E                        colour table: green, red,
//                                               blue for each index
//   H + flagAOffset  flagBOffset - flagAOffset  flag A
//   H + flagBOffset  pixelOffset - flagBOffset  flag B
//   H + pixelOffset  pixelSize                  pixel data
//
// The terminator is the first 0x1A from byte 31 on; a 0x1A in bytes 8 to
// 30 does not end the prologue. Writers place the areas back to back
// after the colour table; readers take each from its offset, so gaps are
// skipped, and never trust flagBSize, which some writers get wrong.
//
// MAG header:
//
//   offset size field        meaning
//   0      1    topByte      written 0, not interpreted
//   1      1    machineCode  the writing machine's code, written 0
//   2      1    machineFlags written 0, not interpreted
//   3      1    screenMode   bit 7: 256 colours; bit 0: made for a
//                            200-line screen (pixels twice as tall)
//   4      2    xStart       the image's left column
//   6      2    yStart       top row
//   8      2    xEnd         right column, inclusive
//   10     2    yEnd         bottom row, inclusive
//   12     4    flagAOffset  where flag A starts
//   16     4    flagBOffset  where flag B starts
//   20     4    flagBSize    flag B's length as its writer counted it
//   24     4    pixelOffset  where the pixel data start
//   28     4    pixelSize    length of the pixel data
//
// The compressed data cover the coded area, W x D pixels from column Xa
// and row yStart, cut into pixel units of two bytes (K pixels each), left
// to right and row by row. Each unit has a 4-bit unit flag: 0 takes the
// unit's two bytes from the pixel data (at 16 colours the high nibble of
// the first byte is the leftmost pixel), n from 1 to 15 copies the unit
// mag_dx[n] units to the left and mag_dy[n] rows up. Two units' flags
// form a flag byte (the left unit's in the high nibble), W / (2 K) of
// them a row; what is stored is each flag byte XOR the one above it (zero
// above the first row). Flag A holds one bit per flag byte, row by row
// and most significant bit first, running on across rows: a set bit
// takes the next byte of flag B as that flag byte's change, a clear one
// means no change. Writers pad flag A and flag B to even lengths.
#pragma once

#include "maki_format.h"

constexpr char kMAGSignature[] = "MAKI02  ";
constexpr uint8 kCommentTerminator = 0x1A;
constexpr size_t kMAGPrologueSize = 32;  // with an empty comment
constexpr size_t kMAGHeaderSize = 32;

// The prologue's fixed fields, after the signature.
constexpr size_t kMAGMachineNameOffset = 8;
constexpr size_t kMAGMachineNameSize = 4;
constexpr size_t kMAGUserNameOffset = 12;
constexpr size_t kMAGUserNameSize = 19;

// Offsets of the MAG header's fields from its first byte.
constexpr size_t kMAGMachineCodeField = 1;
constexpr size_t kMAGScreenModeField = 3;
constexpr size_t kMAGXStartField = 4;
constexpr size_t kMAGYStartField = 6;
constexpr size_t kMAGXEndField = 8;
constexpr size_t kMAGYEndField = 10;
constexpr size_t kMAGFlagAOffsetField = 12;
constexpr size_t kMAGFlagBOffsetField = 16;
constexpr size_t kMAGFlagBSizeField = 20;
constexpr size_t kMAGPixelOffsetField = 24;
constexpr size_t kMAGPixelSizeField = 28;

// screenMode bits; the others carry no meaning.
constexpr uint8 kScreenMode256Colors = 0x80;
constexpr uint8 kScreenMode200Lines = 0x01;

// E, the colour count a screenMode selects.
constexpr uint32 mag_colour_count(uint8 screenMode)
{
	return (screenMode & kScreenMode256Colors) != 0 ? 256 : 16;
}

struct MAGHeader {
	uint8 machineCode = 0;
	uint8 screenMode;
	uint16 xStart, yStart, xEnd, yEnd;
	uint32 flagAOffset, flagBOffset, flagBSize, pixelOffset, pixelSize;
};

// Of the first three bytes only the machine code is kept, for the file's
// record; the decoding never looks at it.
MAGHeader mag_header_from_bytes(const uint8 bytes[kMAGHeaderSize]);
void mag_header_to_bytes(const MAGHeader& header, uint8 bytes[kMAGHeaderSize]);

// The copy positions of unit flags 1 to 15 (0 is a literal): the source
// unit lies mag_dx[n] units to the left and mag_dy[n] rows up.
extern const int8 mag_dx[16];
extern const int8 mag_dy[16];
