/*
 * Drives the add-on's Translate call to get MAG files from bitmaps, and reads back their headers.
 * The overload for images goes through the one for streams.
 */
#include "mag_writer_fixture.h"

#include "addon/exports.h"
#include "support/translation_fixture.h"

status_t translate_to_mag(BPositionIO* in, BPositionIO* out)
{
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	return Translate(in, &info, nullptr, four_cc("MAG "), out);
}

std::vector<uint8> mag_file_of(const std::vector<uint8>& bitmapStream, int8 mode)
{
	// Set before the translation and kept until the function returns.
	WriteModeScope setting(mode);
	TranslationResult result = translate_bytes(bitmapStream, B_TRANSLATOR_BITMAP, four_cc("MAG "));
	if (result.status != B_OK)
		return {};
	return result.output;
}

std::vector<uint8> mag_file_of(const BitmapImage& image, int8 mode)
{
	return mag_file_of(bitmap_stream(image), mode);
}

MAGHeader mag_header_of(const std::vector<uint8>& file)
{
	// Too short a file, such as the empty result of a failed translation, gives a default header
	// instead of a read past the end.
	if (file.size() < kMAGPrologueSize + kMAGHeaderSize)
		return MAGHeader{};
	return mag_header_from_bytes(file.data() + kMAGPrologueSize);
}
