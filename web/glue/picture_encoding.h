// Pictures into MAG files, through the add-on's Identify and Translate;
// their colours reduced first, as the command reduces them, when the file
// cannot hold them all.
#pragma once

#include "web/glue/page_outcome.h"

// A PNG file, read by the platform's PNG translator as the command reads
// it, with the record it tells (texts, position, pixel shape) handed to
// the MAG writer. colours: 16 or 256, the most the MAG file may hold. The
// description holds "ok" and either "reason" or "notice" (what was lost,
// or empty) with the picture's size; the bytes are the MAG file.
PageOutcome encode_png(const uint8* data, size_t size, uint32 colours, uint64 pixelCeiling);

// A picture the browser decoded, as rows of RGBA pixels, top to bottom
// (alpha is not kept); it tells no record.
PageOutcome encode_pixels(const uint8* rgba, uint32 width, uint32 height, uint32 colours);
