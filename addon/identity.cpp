// The add-on's name, version and format tables, and the identification of
// the streams it can read.
#include <cstdio>
#include <cstring>

#include "../codecs/mag_format.h"
#include "../codecs/mag_prologue.h"
#include "../codecs/maki_format.h"
#include "../kits/support/byte_order.h"
#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "codec_status.h"
#include "exports.h"
#include "formats.h"

const char translatorName[] = "Halvorengraphe";
const char translatorInfo[] = "MAKI file format translator ver.0.02     1999.4.11";
const int32 translatorVersion = 0;

const translation_format inputFormats[] = {
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Be Bitmap Format"},
	{kMAKIType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/maki", "MAKI bitmap format"},
	{kMAGType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/mag", "MAG bitmap format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

const translation_format outputFormats[] = {
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/x-be-bitmap", "Be Bitmap Format"},
	{kMAGType, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, "image/mag", "MAG bitmap format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

namespace {

constexpr size_t kHeadSize = 32;

}  // namespace

status_t Identify(BPositionIO* inSource, const translation_format* /*inFormat*/,
	BMessage* /*ioExtension*/, translator_info* outInfo, uint32 outType)
{
	if (outType != 0 && outType != B_TRANSLATOR_BITMAP && outType != kMAGType)
		return B_NO_TRANSLATOR;

	// The head block, then every later read in the second half.
	uint8 area[2 * kHeadSize] = {};
	uint8* later = area + kHeadSize;
	HG_TRY(read_exactly(inSource, area, kHeadSize));

	if (load_be32(area) == B_TRANSLATOR_BITMAP) {
		uint32 colors = load_be32(area + kBitmapColorsField);
		if (colors != B_RGB32)
			return B_NO_TRANSLATOR;
		describe_format(outInfo, inputFormats[kBitmapRow]);
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %d",
			inputFormats[kBitmapRow].name, int(colors));
		return B_OK;
	}

	char makiLetter = maki_variant_letter(area);
	if (makiLetter != 0) {
		HG_TRY(read_exactly(inSource, later, kMAKIHeaderSize));
		describe_format(outInfo, inputFormats[kMAKIRow]);
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %c (%d colors)",
			inputFormats[kMAKIRow].name, makiLetter, 16);
		return B_OK;
	}

	if (std::memcmp(area, kMAGSignature, kSignatureSize) != 0)
		return B_NO_TRANSLATOR;
	HG_TRY(status_of(read_mag_comment(inSource, area)));
	HG_TRY(read_exactly(inSource, later, kMAGHeaderSize));
	const uint32 colors = mag_colour_count(later[kMAGScreenModeField]);
	describe_format(outInfo, inputFormats[kMAGRow]);
	std::snprintf(outInfo->name, sizeof outInfo->name, "%s, (%d colors)",
		inputFormats[kMAGRow].name, int(colors));
	return B_OK;
}
