// The header of a netpbm file (see pnm_format.h), read and checked.
#pragma once

#include "pnm_input.h"

struct PNMHeader {
	char kind = 0;         // '1' to '7'
	uint32 width = 0, height = 0;
	uint32 depth = 0;      // samples a pixel: 1, 2, 3 or 4
	uint32 maxval = 0;     // 1 for PBM
	bool plain = false;    // samples as ASCII (P1 to P3)
	bool bits = false;     // PBM: one bit a pixel, 1 black
	bool alpha = false;    // a last sample of opacity, which is dropped
	const char* tupleType = "";

	uint32 SampleBytes() const { return maxval > 255 ? 2 : 1; }
	// One stored row of a raw kind.
	size_t RawRowBytes() const;
	// The translator's type code of the kind.
	uint32 Type() const;
};

// Reads the header up to the first byte of the raster. B_NO_TRANSLATOR for
// anything that is not a netpbm header or claims more than a bitmap
// stream holds (sides beyond 2^20 pixels, data beyond 32 bits).
status_t read_pnm_header(PNMInput& in, PNMHeader* header);
