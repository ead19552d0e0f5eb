// The bitmap stream as both readers write it and the writer reads it:
// the 32-byte header and the rows that follow.
#pragma once

#include "../kits/support/position_io.h"
#include "../kits/translation/bitmap_header.h"
#include "../kits/translation/translation_defs.h"
#include "colour_table.h"
#include "reason.h"

// A reader's start, once its own header is read and checked: the header
// of its output for an image of width x height pixels whose top-left
// pixel is (left, top) in the file, taken as packed B_RGB32 rows, goes
// out after the output is sized to 32 + dataSize. Doubled, the vertical
// bounds and the data cover twice the rows; the bounds are computed in
// full, never wrapped to 16 bits. An image whose data would not fit the
// 32-bit dataSize is refused before anything is written.
CodecResult begin_reader_output(BPositionIO* out, uint32 left, uint32 top, uint32 width,
	uint32 height, bool doubled, TranslatorBitmap* header);

// A reader's last step, for an image decoded to a plane of colour indices
// (rows planeStride bytes apart): the width indices of each row from
// firstColumn on become pixels in rowBuffer, which is then written once,
// or twice in a row when doubled. rowBuffer holds 4 * width bytes and may
// share the plane's buffer if it lies 3 * width bytes or more below the
// plane; only the rows' own pixels are ever converted.
CodecResult emit_index_rows(BPositionIO* out, const uint8* plane, size_t planeStride,
	size_t firstColumn, uint32 width, uint32 rowCount, bool doubled,
	const uint32 table[kColourTableCapacity], uint8* rowBuffer);

// The writer's start: reads the header and accepts only B_RGB32, or
// B_CMAP8 too when indexed (the writer has the table of its colours).
CodecResult read_bitmap_header(BPositionIO* in, TranslatorBitmap* header, bool indexed = false);
