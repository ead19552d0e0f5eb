// A picture the browser decoded into a MAG file, through the add-on's
// Identify and Translate; its colours reduced first, as the command
// reduces them, when the file cannot hold them all.
#pragma once

#include "web/glue/page_outcome.h"

#include "kits/translation/picture_record.h"

// What the picture's own file tells besides its pixels, as a reading
// translator would tell it: where the picture stands, and its record.
struct PictureOrigin {
	uint32 left = 0, top = 0;
	PictureRecord record;
};

// rgba: rows of RGBA pixels, top to bottom (alpha is not kept). colours:
// 16 or 256, the most the file may hold. The description holds "ok" and
// either "reason" or "notice" (what was lost, or empty); the bytes are the
// MAG file.
PageOutcome encode_picture(const uint8* rgba, uint32 width, uint32 height, uint32 colours,
	const PictureOrigin& origin);
