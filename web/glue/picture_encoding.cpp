#include "web/glue/picture_encoding.h"

#include <optional>

#include "addon/exports.h"
#include "addon/formats.h"
#include "kits/app/message.h"
#include "kits/support/byte_order.h"
#include "kits/translation/bitmap_header.h"
#include "reduce/colour_reduction.h"
#include "web/glue/ceiling_stream.h"
#include "web/glue/png_translator.h"
#include "web/glue/settings_delivery.h"

namespace {

// Where the header chunk, first after the signature, holds the size.
constexpr size_t kPNGWidthField = 16;
constexpr size_t kPNGHeightField = 20;

// The bitmap stream a reading translator would make of the pixels.
std::vector<uint8> bitmap_stream(const uint8* rgba, uint32 width, uint32 height)
{
	TranslatorBitmap header{};
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = BRect(0, 0, float(width) - 1, float(height) - 1);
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

// A bitmap stream reduced to the colours the file holds, then written as
// MAG with the record in extension.
PageOutcome write_mag(std::vector<uint8> stream, uint32 colours, BMessage* extension)
{
	std::optional<PixelRows> rows = pixel_rows_of_stream(stream);
	if (!rows)
		return refusal("the header is malformed");
	const uint32 width = rows->width, height = rows->height;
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
	MemoryIO file;
	if (status_t status = Translate(&bitmap, &info, extension, kMAGType, &file); status != B_OK)
		return refusal(status == B_NO_MEMORY ? "out of memory" : "the picture cannot be written as MAG");

	PageOutcome outcome;
	outcome.description = JsonFields()
		.Flag("ok", true)
		.Text("notice", reduced.Lost() ? lost_colours_notice(reduced, colours) : "")
		.Number("colours", colours)
		.Number("sourceWidth", width)
		.Number("sourceHeight", height)
		.Object();
	outcome.bytes = std::move(file.Contents());
	return outcome;
}

}  // namespace

PageOutcome encode_png(const uint8* data, size_t size, uint32 colours, uint64 pixelCeiling)
{
	MemoryIO input(data, size);
	translator_info info{};
	if (PNGTranslator_Identify(&input, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP) != B_OK
		|| info.type == B_TRANSLATOR_BITMAP)
		return refusal("not a PNG file");
	// The size the header claims is believed before anything is decoded
	// (the translator took the header as sound), as the command believes it.
	const uint32 width = load_be32(data + kPNGWidthField), height = load_be32(data + kPNGHeightField);
	if (uint64(width) * height > pixelCeiling)
		return refusal(ceiling_refusal(width, height, pixelCeiling));
	input.Seek(0, SEEK_SET);
	// The reading translator tells the record in the message, which goes
	// on to the writer as the command hands it over.
	BMessage told;
	CeilingStream bitmap(pixelCeiling);
	if (status_t status = PNGTranslator_Translate(&input, &info, &told, B_TRANSLATOR_BITMAP, &bitmap);
		status != B_OK) {
		if (bitmap.Refused())
			return refusal(ceiling_refusal(bitmap.ClaimedWidth(), bitmap.ClaimedHeight(), pixelCeiling));
		return refusal(status == B_NO_MEMORY ? "out of memory" : "the PNG file is damaged");
	}
	return write_mag(std::move(bitmap.Data().Contents()), colours, &told);
}

PageOutcome encode_pixels(const uint8* rgba, uint32 width, uint32 height, uint32 colours)
{
	if (width == 0 || height == 0 || width > 65536 || height > 65536)
		return refusal("the picture's size cannot be written as MAG");
	BMessage nothing;
	return write_mag(bitmap_stream(rgba, width, height), colours, &nothing);
}
