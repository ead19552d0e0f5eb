#include "web/glue/picture_encoding.h"

#include <cstring>
#include <optional>

#include "addon/exports.h"
#include "addon/formats.h"
#include "kits/translation/bitmap_header.h"
#include "reduce/colour_reduction.h"
#include "web/glue/settings_delivery.h"

namespace {

// The bitmap stream a reading translator would make of the picture.
std::vector<uint8> bitmap_stream(const uint8* rgba, uint32 width, uint32 height,
	const PictureOrigin& origin)
{
	TranslatorBitmap header{};
	header.magic = B_TRANSLATOR_BITMAP;
	const double left = origin.left, top = origin.top;
	header.bounds = BRect(float(left), float(top), float(left + width - 1), float(top + height - 1));
	header.rowBytes = width * 4;
	header.colors = B_RGB32;
	header.dataSize = header.rowBytes * height;
	std::vector<uint8> stream(kBitmapHeaderSize + size_t(header.dataSize));
	bitmap_header_to_bytes(header, stream.data());
	uint8* pixel = stream.data() + kBitmapHeaderSize;
	for (size_t i = 0; i < size_t(width) * height; i++, pixel += 4, rgba += 4) {
		pixel[0] = rgba[2];
		pixel[1] = rgba[1];
		pixel[2] = rgba[0];
		pixel[3] = 0;
	}
	return stream;
}

// What the command tells of a picture that lost colours on the way.
std::string loss_notice(const ReductionOutcome& outcome, uint32 colours)
{
	if (!outcome.Lost())
		return "";
	std::string notice = std::to_string(outcome.coloursBefore) + " colours reduced to ";
	if (outcome.coloursAfter == 0)
		return notice + "the fixed palette of " + (colours > 16 ? "216" : "8");
	return notice + std::to_string(outcome.coloursAfter);
}

}  // namespace

PageOutcome encode_picture(const uint8* rgba, uint32 width, uint32 height, uint32 colours,
	const PictureOrigin& origin)
{
	if (width == 0 || height == 0 || width > 65536 || height > 65536)
		return refusal("the picture's size cannot be written as MAG");
	std::vector<uint8> stream = bitmap_stream(rgba, width, height, origin);

	std::optional<PixelRows> rows = pixel_rows_of_stream(stream);
	if (!rows)
		return refusal("the header is malformed");
	ReductionChoice choice;
	choice.colours = colours;
	ReductionOutcome reduced;
	if (status_t status = reduce_colours(*rows, choice, &reduced); status != B_OK)
		return refusal(status == B_NO_MEMORY ? "out of memory" : "its colours cannot be reduced");

	if (deliver_write_setting(colours > 16 ? 1 : 0) != B_OK)
		return refusal("the translator offers no settings");
	MemoryIO bitmap(std::move(stream));
	translator_info info{};
	if (Identify(&bitmap, nullptr, nullptr, &info, kMAGType) != B_OK)
		return refusal("the header is malformed");
	bitmap.Seek(0, SEEK_SET);
	// The writer keeps the record the host hands it.
	BMessage extension;
	add_picture_record(origin.record, &extension);
	MemoryIO file;
	if (status_t status = Translate(&bitmap, &info, &extension, kMAGType, &file); status != B_OK)
		return refusal(status == B_NO_MEMORY ? "out of memory" : "the picture cannot be written as MAG");

	PageOutcome outcome;
	outcome.description = JsonFields()
		.Flag("ok", true)
		.Text("notice", loss_notice(reduced, colours))
		.Number("colours", colours)
		.Object();
	outcome.bytes = std::move(file.Contents());
	return outcome;
}
