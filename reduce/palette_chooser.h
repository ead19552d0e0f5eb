// The part of the reduction that chooses a palette for a picture and maps
// its pixels to it; a build has one chooser or none.
#pragma once

#include "colour_reduction.h"
#include "indexed_rows.h"

// Chooses a palette for a picture of more colours than choice.colours and
// maps its pixels to it: the palette's entries (byte without colour 0)
// and one index a pixel go into chosen; rows stay as they are. B_OK,
// B_NO_MEMORY or B_ERROR.
status_t choose_palette(const PixelRows& rows, const ReductionChoice& choice,
	IndexedRows* chosen);
