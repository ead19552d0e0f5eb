/*
 * Fills an ImageRecord from the signature block, the MAG comment and the header, without decoding
 * pixels. The block picks the variant, and a helper for that format then reads on from the stream,
 * taking the machine and user names out of the block already in memory. Both formats end up with
 * inclusive bounds, whichever way they store them. A last step turns the record into the form
 * shown to users.
 */
#include "image_record.h"

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "mag_format.h"
#include "mag_record.h"
#include "mag_prologue.h"
#include "maki_format.h"

namespace {

// The explicit size keeps zero bytes and padding; the fields need no terminator.
std::string text_at(const uint8* block, size_t offset, size_t size)
{
	return std::string(reinterpret_cast<const char*>(block) + offset, size);
}

// MAKI bounds end one past the image; empty or reversed ones describe no
// image.
CodecResult read_maki_record(BPositionIO* in, const uint8* block, ImageRecord* record)
{
	uint8 bytes[kMAKIHeaderSize];
	HG_TRY(short_means(Reason::kEndsInHeader, read_exactly(in, bytes, sizeof bytes)));
	const MAKIHeader header = maki_header_from_bytes(bytes);
	record->colourCount = kMAKIColourCount;
	if (header.xEnd <= header.xStart || header.yEnd <= header.yStart)
		return refused(Reason::kEmptyBounds);
	record->left = header.xStart;
	record->top = header.yStart;
	// The check above puts each end past its start, so right and bottom cannot fall below left and
	// top: 0 to 640 is kept as 0 to 639.
	record->right = header.xEnd - 1u;
	record->bottom = header.yEnd - 1u;
	record->has200LineFlag = (header.extFlags & kMAKIExt200Lines) != 0;
	record->machineName = text_at(block, kMAKIMachineNameOffset, kMAKIMachineNameSize);
	record->userName = text_at(block, kMAKIUserNameOffset, kMAKIUserNameSize);
	return CodecResult{};
}

CodecResult read_mag_record(BPositionIO* in, const uint8* block, ImageRecord* record,
	bool keepComment)
{
	// The comment lies between the block and the header, so it must be consumed even when it is
	// not kept, or the header would be read from the wrong place.
	HG_TRY(read_mag_comment(in, block, keepComment ? &record->comment : nullptr));
	uint8 bytes[kMAGHeaderSize];
	HG_TRY(short_means(Reason::kEndsInHeader, read_exactly(in, bytes, sizeof bytes)));
	const MAGHeader header = mag_header_from_bytes(bytes);
	record->colourCount = mag_colour_count(header.screenMode);
	// MAG ends are inclusive, so equal start and end are a valid image one pixel wide or high;
	// only a start beyond its end is refused.
	if (header.xStart > header.xEnd || header.yStart > header.yEnd)
		return refused(Reason::kReversedBounds);
	record->left = header.xStart;
	record->top = header.yStart;
	record->right = header.xEnd;
	record->bottom = header.yEnd;
	record->has200LineFlag = (header.screenMode & kScreenMode200Lines) != 0;
	record->machineCode = header.machineCode;
	record->machineName = text_at(block, kMAGMachineNameOffset, kMAGMachineNameSize);
	record->userName = text_at(block, kMAGUserNameOffset, kMAGUserNameSize);
	return CodecResult{};
}

}  // namespace

CodecResult read_image_record(BPositionIO* in, ImageRecord* record)
{
	uint8 block[kSignatureBlockSize];
	*record = ImageRecord{};
	// The record is cleared first, so a stream too short for the block leaves no values from an
	// earlier file.
	HG_TRY(short_means(Reason::kEndsInSignature, read_exactly(in, block, sizeof block)));
	return read_image_record_after(block, in, record);
}

CodecResult read_image_record_after(const uint8* block, BPositionIO* in, ImageRecord* record,
	bool keepComment)
{
	*record = ImageRecord{};
	switch (maki_variant_letter(block)) {
		case 'a':
			record->variant = ImageVariant::kMAKI01A;
			return read_maki_record(in, block, record);
		case 'b':
			record->variant = ImageVariant::kMAKI01B;
			return read_maki_record(in, block, record);
	}
	if (std::memcmp(block, kMAGSignature, kSignatureSize) != 0)
		return refused(Reason::kUnknownSignature);
	record->variant = ImageVariant::kMAG;
	return read_mag_record(in, block, record, keepComment);
}

const char* image_variant_name(ImageVariant variant)
{
	switch (variant) {
		case ImageVariant::kMAKI01A: return "MAKI01A";
		case ImageVariant::kMAKI01B: return "MAKI01B";
		case ImageVariant::kMAG: return "MAG";
	}
	return "";
}

PictureRecord picture_record_of(const ImageRecord& record, bool rowsDoubled)
{
	// Doubled rows already give the picture its height, so tall pixels as well would stretch it
	// twice.
	return picture_record_from_stored(record.userName, record.comment, record.machineName,
		record.has200LineFlag && !rowsDoubled);
}
