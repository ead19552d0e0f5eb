// How far a reduced picture looks from its original to an eye that mixes
// neighbouring pixels, as it does a dithered picture: the squared
// differences of the two after a Gaussian blur of radius 1, summed over
// the three channels.
#pragma once

#include "pixel_rows.h"

// The reduced picture is indices (width a row, top row first) into
// palette, whose entries hold blue, green and red like the rows.
double blurred_error(const PixelRows& original, const uint8* indices,
	const uint8 (*palette)[3]);
