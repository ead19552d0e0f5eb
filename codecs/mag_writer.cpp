#include "mag_writer.h"

#include <algorithm>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "../kits/translation/bitmap_header.h"
#include "bitmap_stream.h"
#include "mag_colour.h"
#include "mag_encoding.h"
#include "work_buffer.h"

namespace {

constexpr float kBoundLimit = 65536.0f;

// A MAG header holds columns and rows from 0 to 65535: a bound outside
// them, even by a fraction below 0, places no image there.
bool within_mag_range(float bound)
{
	return bound >= 0.0f && bound < kBoundLimit;
}

// The pixels are those every translator counts between the bounds.
CodecResult image_area_of(const TranslatorBitmap& header, MAGImageArea* area)
{
	const BRect& b = header.bounds;
	const std::optional<BitmapGeometry> geometry = bounds_geometry(b);
	if (!geometry || !within_mag_range(b.left) || !within_mag_range(b.top)
		|| !within_mag_range(b.right) || !within_mag_range(b.bottom))
		return refused(Reason::kUnplaceableBounds);
	const uint32 left = uint32(geometry->left);
	const uint32 top = uint32(geometry->top);
	*area = mag_image_area(left, top, left + geometry->width - 1, top + geometry->height - 1);
	return CodecResult{};
}

// Rows may be padded beyond their pixels, never shorter than them; the
// last row's padding may be missing. Data beyond the rows is accepted up
// to the work buffer's size (or the padded rows', when that is larger),
// and ignored.
CodecResult check_pixel_data(const TranslatorBitmap& header, const MAGImageArea& area,
	uint64 bufferSize, uint32 pixelBytes)
{
	const uint64 pixelRow = pixelBytes * uint64(area.width);
	if (header.rowBytes < pixelRow)
		return refused(Reason::kRowsShorterThanPixels);
	const uint64 needed = uint64(header.rowBytes) * (area.height - 1) + pixelRow;
	const uint64 limit = std::max(bufferSize, uint64(header.rowBytes) * area.height);
	if (header.dataSize < needed)
		return refused(Reason::kDataShorterThanRows);
	if (header.dataSize > limit)
		return refused(Reason::kDataBeyondWorkBuffer);
	return CodecResult{};
}

// Reads the pixel data and leaves the image's rows packed at the start
// of the work buffer. Packed input arrives in one read; padded rows one
// by one, their padding dropped.
status_t read_pixel_rows(BPositionIO* in, const TranslatorBitmap& header,
	const MAGImageArea& area, uint32 pixelBytes, uint8* buffer)
{
	const size_t pixelRow = pixelBytes * size_t(area.width);
	if (header.rowBytes == pixelRow)
		return read_exactly(in, buffer, header.dataSize);
	for (uint32 y = 0; y < area.height; y++) {
		HG_TRY(read_exactly(in, buffer + y * pixelRow, pixelRow));
		if (y + 1 < area.height)
			HG_TRY(skip_exactly(in, header.rowBytes - pixelRow));
	}
	const uint64 rows = uint64(header.rowBytes) * (area.height - 1) + pixelRow;
	return skip_exactly(in, header.dataSize - rows);
}

}  // namespace

CodecResult write_mag(BPositionIO* in, BPositionIO* out, const WriteChoices& choices,
	const WorkBufferSlot& workSlot, const MAGRecord& record, const IndexedColours* indexed)
{
	TranslatorBitmap header;
	HG_TRY(read_bitmap_header(in, &header, indexed != nullptr));
	MAGImageArea area;
	HG_TRY(image_area_of(header, &area));
	const uint64 bufferSize = 4 * uint64(area.codedWidth8) * area.height;
	const uint32 pixelBytes = header.colors == B_CMAP8 ? 1 : 4;
	HG_TRY(check_pixel_data(header, area, bufferSize, pixelBytes));

	HG_TRY(allocate_work_buffer(workSlot, bufferSize));
	uint8* const work = *workSlot.buffer;
	HG_TRY(short_means(Reason::kEndsInImageData,
		read_pixel_rows(in, header, area, pixelBytes, work)));

	MAGColourTable table;
	const uint8* plane = header.colors == B_CMAP8
		? plane_from_indices(work, size_t(bufferSize), *indexed, choices.colourLimit, &area, &table)
		: reduce_colours(work, size_t(bufferSize), choices.colourLimit, &area, &table);
	const MAGAreas areas = encode_mag_areas(work, plane, area, table.count);
	return write_mag_file(out, area, &table, areas, record);
}
