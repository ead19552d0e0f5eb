// The PNG translator add-on of the platform: its name, format tables,
// identification and the dispatch of a translation.
#include <cstdio>
#include <cstring>

#include "../../support/byte_order.h"
#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../picture_record.h"
#include "../translator_exports.h"
#include "png_codec.h"
#include "png_format.h"

const char translatorName[] = "PNG Images";
const char translatorInfo[] = "PNG image translator: every colour type and depth in, "
	"indexed or RGB out";
const int32 translatorVersion = 100;

// A bitmap stream is every translator's common ground; PNG files are this
// one's own, so it answers for them with more confidence.
const translation_format inputFormats[] = {
	{kPNGType, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"},
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.4f, "image/x-be-bitmap", "Be Bitmap Format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

const translation_format outputFormats[] = {
	{kPNGType, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/png", "PNG image"},
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.4f, "image/x-be-bitmap", "Be Bitmap Format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

namespace {

constexpr uint8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The chunk that must follow the signature: length 13, "IHDR", the
// thirteen bytes and the CRC.
constexpr size_t kIHDRChunkSize = 4 + 4 + 13 + 4;

const char* color_type_name(uint8 colorType)
{
	switch (colorType) {
		case 0: return "greyscale";
		case 2: return "RGB";
		case 3: return "indexed";
		case 4: return "greyscale with alpha";
		case 6: return "RGB with alpha";
		default: return nullptr;
	}
}

}  // namespace

status_t Identify(BPositionIO* inSource, const translation_format* /*inFormat*/,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != kPNGType)
		return B_NO_TRANSLATOR;

	uint8 head[kBitmapHeaderSize];
	HG_TRY(read_exactly(inSource, head, sizeof kPNGSignature));
	if (load_be32(head) == B_TRANSLATOR_BITMAP) {
		HG_TRY(read_exactly(inSource, head + 8, kBitmapHeaderSize - 8));
		const uint32 colors = load_be32(head + kBitmapColorsField);
		if (colors != B_RGB32)
			return B_NO_TRANSLATOR;
		describe_format(outInfo, inputFormats[1]);
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %u", inputFormats[1].name,
			unsigned(colors));
		return B_OK;
	}
	if (std::memcmp(head, kPNGSignature, sizeof kPNGSignature) != 0)
		return B_NO_TRANSLATOR;

	uint8 chunk[kIHDRChunkSize];
	HG_TRY(read_exactly(inSource, chunk, sizeof chunk));
	const uint8 depth = chunk[16];
	const char* colorName = color_type_name(chunk[17]);
	if (load_be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0
		|| load_be32(chunk + 8) == 0 || load_be32(chunk + 12) == 0 || colorName == nullptr)
		return B_NO_TRANSLATOR;
	describe_format(outInfo, inputFormats[0]);
	std::snprintf(outInfo->name, sizeof outInfo->name, "%s, %u-bit %s%s", inputFormats[0].name,
		unsigned(depth), colorName, chunk[20] != 0 ? ", interlaced" : "");
	// The size IHDR gives, which a host refuses a picture by before its
	// rows are read.
	if (stored_record_wanted(ioExtension)) {
		ioExtension->AddInt32(kStoredWidthField, int32(load_be32(chunk + 8)));
		ioExtension->AddInt32(kStoredHeightField, int32(load_be32(chunk + 12)));
	}
	return B_OK;
}

status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination)
{
	const uint32 inType = inInfo->type;
	if (outType == inType && (inType == kPNGType || inType == B_TRANSLATOR_BITMAP))
		return copy_rest(inSource, outDestination);
	if (inType == kPNGType && outType == B_TRANSLATOR_BITMAP) {
		if (ioExtension == nullptr)
			return DecodePNG(inSource, outDestination);
		// The host's message learns the file's record, as far as it was
		// read when the file is damaged.
		PictureRecord record;
		const status_t status = DecodePNG(inSource, outDestination, &record);
		add_picture_record(record, ioExtension);
		return status;
	}
	if (inType == B_TRANSLATOR_BITMAP && outType == kPNGType)
		return EncodePNG(inSource, outDestination, picture_record_from_message(ioExtension));
	return B_NO_TRANSLATOR;
}
