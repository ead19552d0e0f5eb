// The PNM translator add-on of the platform: netpbm's formats (PBM, PGM,
// PPM and PAM) in, raw PPM and PAM out, through the bitmap stream.
#include <cstdio>

#include "../../support/byte_order.h"
#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../translator_exports.h"
#include "pnm_codec.h"
#include "pnm_format.h"

const char translatorName[] = "PNM Images";
const char translatorInfo[] = "netpbm translator: PBM, PGM, PPM and PAM in, PPM and PAM out";
const int32 translatorVersion = 100;

// The rows the dispatch and identification refer to.
enum { kPPMRow, kPAMRow, kPGMRow, kPBMRow, kBitmapRow };

const translation_format inputFormats[] = {
	{kPPMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-pixmap", "PPM image"},
	{kPAMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-arbitrarymap", "PAM image"},
	{kPGMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-graymap", "PGM image"},
	{kPBMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-bitmap", "PBM image"},
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.4f, "image/x-be-bitmap", "Be Bitmap Format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

const translation_format outputFormats[] = {
	{kPPMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-pixmap", "PPM image"},
	{kPAMType, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/x-portable-arbitrarymap", "PAM image"},
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.4f, "image/x-be-bitmap", "Be Bitmap Format"},
	{0, 0, 0.0f, 0.0f, "", ""},
};

namespace {

const translation_format& input_format(uint32 type)
{
	for (const translation_format& format : inputFormats) {
		if (format.type == type)
			return format;
	}
	return inputFormats[kBitmapRow];
}

bool writes(uint32 type)
{
	return type == kPPMType || type == kPAMType || type == B_TRANSLATOR_BITMAP;
}

// "PPM image, raw, maxval 255", "PAM image, RGB_ALPHA, maxval 255".
void describe_pnm(const PNMHeader& header, translator_info* info)
{
	const translation_format& format = input_format(header.Type());
	describe_format(info, format);
	const char* coding = header.kind == '7' ? header.tupleType : header.plain ? "plain" : "raw";
	std::snprintf(info->name, sizeof info->name, "%.32s, %.32s, maxval %u", format.name, coding,
		unsigned(header.maxval));
}

}  // namespace

status_t Identify(BPositionIO* inSource, const translation_format* /*inFormat*/,
	BMessage* /*ioExtension*/, translator_info* outInfo, uint32 outType)
{
	if (outType != 0 && !writes(outType))
		return B_NO_TRANSLATOR;
	PNMInput in(inSource);
	const uint8* head;
	HG_TRY(in.PeekBytes(&head, 4));
	if (load_be32(head) == B_TRANSLATOR_BITMAP) {
		in.SetLeastRemaining(kBitmapHeaderSize);
		HG_TRY(in.PeekBytes(&head, kBitmapHeaderSize));
		const uint32 colors = load_be32(head + 24);
		if (colors != B_RGB32)
			return B_NO_TRANSLATOR;
		describe_format(outInfo, inputFormats[kBitmapRow]);
		std::snprintf(outInfo->name, sizeof outInfo->name, "%s, type %u",
			inputFormats[kBitmapRow].name, unsigned(colors));
		return B_OK;
	}
	// The whole header is read and checked, so that only what can be
	// decoded is claimed.
	PNMHeader header;
	HG_TRY(read_pnm_header(in, &header));
	describe_pnm(header, outInfo);
	return B_OK;
}

status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* /*ioExtension*/, uint32 outType, BPositionIO* outDestination)
{
	const uint32 inType = inInfo->type;
	if (outType == 0)
		outType = B_TRANSLATOR_BITMAP;
	if (outType == inType)
		return copy_rest(inSource, outDestination);
	if (inType == B_TRANSLATOR_BITMAP && (outType == kPPMType || outType == kPAMType))
		return EncodePNM(inSource, outDestination, outType == kPAMType);
	if (inType == B_TRANSLATOR_BITMAP || outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	// Whatever kind the file turns out to be, the header says how to
	// read it.
	PNMInput in(inSource);
	PNMHeader header;
	HG_TRY(read_pnm_header(in, &header));
	return DecodePNM(in, header, outDestination);
}
