// A MAKI or MAG file into the pixels a canvas takes, through the add-on's
// Identify and Translate, with the file's record beside them.
#pragma once

#include "web/glue/page_outcome.h"

// The description holds "ok" and either "reason" or the picture's size
// and record; the bytes are the rows of RGBA pixels, top to bottom.
PageOutcome decode_picture(const uint8* data, size_t size, uint64 pixelCeiling);

// The same picture as a PNG file, written by the platform's PNG translator
// with the record the file told; the description is the same.
PageOutcome png_of_picture(const uint8* data, size_t size, uint64 pixelCeiling);
