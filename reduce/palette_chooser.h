// The part of the reduction that chooses a palette for a picture and maps
// its pixels to it; a build has one chooser or none.
#pragma once

#include "colour_reduction.h"

// Reduces a picture of more colours than choice.colours in place.
// B_OK, B_NO_MEMORY or B_ERROR.
status_t reduce_with_palette(const PixelRows& rows, const ReductionChoice& choice);
