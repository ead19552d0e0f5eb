// The add-on's name, version and format tables, and the identification of
// the streams it can read.
#include <cstdio>
#include <cstring>

#include "../codecs/image_record.h"
#include "../codecs/maki_format.h"
#include "../kits/support/byte_order.h"
#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "../kits/translation/picture_record.h"
#include "codec_status.h"
#include "exports.h"
#include "formats.h"

const char translatorName[] = "Halvorengraphe";
const char translatorInfo[] = "MAKI file format translator ver.0.02     1999.4.11";
const int32 translatorVersion = 0;

// Rows stand in the order of InputFormatRow, which indexes this table, and the row of zeros ends
// it.
const translation_format inputFormats[] = {
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Be Bitmap Format"},
	{kMAKIType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/maki", "MAKI bitmap format"},
	{kMAGType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/mag", "MAG bitmap format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

// MAKI has no row here: Translate has no encoder for it, and Identify refuses it as outType.
const translation_format outputFormats[] = {
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Be Bitmap Format"},
	{kMAGType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/mag", "MAG bitmap format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

namespace {

// Bytes read before the format is known. They must reach past the colours field of a bitmap
// stream.
constexpr size_t kHeadSize = 32;

// The record as the host's message carries it.
StoredRecord stored_record(const ImageRecord& record)
{
	StoredRecord stored;
	stored.variant = image_variant_name(record.variant);
	stored.colours = record.colourCount;
	stored.left = record.left;
	stored.top = record.top;
	stored.right = record.right;
	stored.bottom = record.bottom;
	stored.lines200 = record.has200LineFlag;
	stored.machineCode = record.machineCode;
	stored.machineName = record.machineName;
	stored.userName = record.userName;
	// Only a MAG record passes its comment on; for the other variants the field stays as
	// StoredRecord made it.
	if (record.variant == ImageVariant::kMAG)
		stored.comment = record.comment;
	return stored;
}

}  // namespace

// outInfo is filled only on the paths that return B_OK, so a refused stream leaves it as it was.
status_t Identify(BPositionIO* inSource, const translation_format* /*inFormat*/,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType)
{
	// Zero means that the host names no output type. An unsupported one is refused before a byte
	// is read.
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != kMAGType)
		return B_NO_TRANSLATOR;

	uint8 head[kHeadSize] = {};
	HG_TRY(read_exactly(inSource, head, kHeadSize));

	// A bitmap stream opens with its own type code in big-endian order, so four bytes tell it from
	// the files.
	if (load_be32(head) == B_TRANSLATOR_BITMAP) {
		uint32 colors = load_be32(head + kBitmapColorsField);
		if (colors != B_RGB32)
			return B_NO_TRANSLATOR;
		describe_format(outInfo, inputFormats[kBitmapRow]);
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %d",
			inputFormats[kBitmapRow].name, int(colors));
		return B_OK;
	}

	// The file's record is read with the header that identifies it. Bounds
	// that hold no image still identify the file, whose decoding then tells
	// what is wrong; such a file has no record to tell.
	const bool wanted = stored_record_wanted(ioExtension);
	ImageRecord record;
	// The head has already left the stream, so it goes in beside it and no seek back is needed.
	const CodecResult result = read_image_record_after(head, inSource, &record, wanted);
	const bool bounded = result.reason == Reason::kEmptyBounds
		|| result.reason == Reason::kReversedBounds;
	if (!succeeded(result) && !bounded)
		return status_of(result);
	if (wanted && succeeded(result))
		add_stored_record(stored_record(record), ioExtension);

	// After a bounds failure this still picks the row, so the reader must set the variant before
	// it checks the bounds.
	if (record.variant != ImageVariant::kMAG) {
		describe_format(outInfo, inputFormats[kMAKIRow]);
		// The letter comes from the head and the count is a fixed 16, while a MAG file's count
		// comes from its record.
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %c (%d colors)",
			inputFormats[kMAKIRow].name, maki_variant_letter(head), 16);
		return B_OK;
	}
	describe_format(outInfo, inputFormats[kMAGRow]);
	std::snprintf(outInfo->name, sizeof outInfo->name, "%s, (%d colors)",
		inputFormats[kMAGRow].name, int(record.colourCount));
	return B_OK;
}
