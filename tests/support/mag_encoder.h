// A small MAG encoder for building test files from an index plane.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/index_image.h"

struct MAGOptions {
	bool colours256 = false;            // 256 colours, else 16
	uint16 xStart = 0, yStart = 0;      // the image's top-left pixel
	bool lines200 = false;              // the 200-line flag of screenMode
	std::string machineName = "TEST";   // 4 characters
	std::string userName = "suite";     // padded with blanks to 19 bytes
	std::string comment;                // must not hold 0x1A

	// How unit flags are chosen: each unit copies the first copy position
	// that holds the same indices, with sources inside the coded area (as
	// a writer keeps them), or, with copiesAcrossRows, anywhere before the
	// unit in the plane taken as one run (which readers also accept).
	// literalsOnly makes every unit a literal.
	bool copiesAcrossRows = false;
	bool literalsOnly = false;
	// One flag per unit of the coded area, rows from the top, used as they
	// are instead of the chosen ones; the file then decodes to whatever
	// those flags say.
	std::vector<uint8> unitFlags;

	// Filler bytes put in front of flag A, flag B and the pixel data; the
	// offsets in the header point past them.
	uint32 gapBeforeFlagA = 0, gapBeforeFlagB = 0, gapBeforePixels = 0;
	// Flag A cut to (or padded with zeros to) this many bytes, as writers
	// that leave out its last partial byte store it; the offsets follow.
	std::optional<size_t> flagABytes;
	// The flagBSize field as stored, when it is to differ from flag B's
	// true length (the offsets still place every area correctly).
	std::optional<uint32> storedFlagBSize;
};

// The header fields of an encoded file and where things lie in it (file
// offsets), for tests that alter a field or cut the file short.
struct MAGLayoutOffsets {
	size_t header = 0;       // the MAG header; area offsets count from here
	uint32 flagAOffset = 0, flagBOffset = 0, flagBSize = 0, pixelOffset = 0, pixelSize = 0;
	uint32 codedWidth = 0;   // W of the coded area
};

// A MAG file of the image, placed at (xStart, yStart); indices must fit
// the colour count and the palette hold at most that many colours, else
// it throws std::invalid_argument.
std::vector<uint8> encode_mag(const IndexImage& image, const MAGOptions& options = {},
	MAGLayoutOffsets* offsets = nullptr);
