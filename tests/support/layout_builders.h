// MAKI01 and MAG files laid out from their parts: the headers take the
// fields given, the areas are copied as they stand. Nothing is
// compressed here, so a test can say exactly which bytes a file holds,
// consistent or not.
#pragma once

#include <string>
#include <vector>

#include "kits/support/support_defs.h"

struct MAKILayout {
	char variant = 'A';           // 'A' or 'B'
	uint16 extFlags = 0;          // bit 0: 200-line image
	uint16 xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;  // end values exclusive
	std::vector<uint8> colours = std::vector<uint8>(48);  // green, red, blue
	std::vector<uint8> flagA, flagB, pixels;
	size_t pixelASize = 0;        // how many pixel bytes count as pixel A
};

struct MAGLayout {
	std::string comment;
	uint8 screenMode = 0;         // 0x80: 256 colours, 0x01: 200 lines
	uint16 xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;  // inclusive
	std::vector<uint8> colours;   // 3 bytes an entry; empty gives 16 or 256 black ones
	std::vector<uint8> flagA, flagB, pixels;
};

std::vector<uint8> maki_file(const MAKILayout& layout);
std::vector<uint8> mag_file(const MAGLayout& layout);
