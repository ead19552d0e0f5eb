// The image data of an indexed PNG made in one piece: the rows packed to
// their depth, each behind filter type 0, compressed as one zlib stream
// by libdeflate, which over the whole picture finds longer matches than
// zlib's row-by-row stream and takes less time for them (a picture of a
// few kilobytes by zlib in one piece, which costs less to set up). The
// pixels and every other chunk are those libpng writes; only the
// compressed bytes differ.
#pragma once

#include <png.h>

#include "../../support/support_defs.h"

// libpng's own size for the IDAT chunks it writes, kept so that the file
// is cut into chunks as before.
constexpr size_t kIDATChunkSize = 8192;

// The zlib stream of width x height indices (a byte each) at depth bits a
// pixel, into a buffer from malloc; false, with nothing allocated, when
// memory runs short.
bool compress_indexed_rows(const uint8* indices, uint32 width, uint32 height, int depth,
	uint8** data, size_t* size);

// After png_write_info: the data as IDAT chunks, then IEND; the picture
// is complete.
void write_image_data_and_end(png_structp png, const uint8* data, size_t size);
