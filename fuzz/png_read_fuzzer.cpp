// Any bytes through the PNG translator, identified and translated from
// 'PNG ' into 'bits': a well-formed bitmap stream or an error, and
// whatever it decodes it writes back as PNG without losing a colour. An
// odd last byte has the host ask for the file's record too, which then
// holds only what a record may.
#include "kits/app/message.h"
#include "kits/translation/picture_record.h"
#include "loaded_png_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	translator_info info{};
	png_identify(data, size, &info);
	WatchedIO bitmap;
	BMessage record;
	const bool asksRecord = (setting_byte(data, size) & 1) != 0;
	const status_t status = png_translate(data, size, kPNGType, B_TRANSLATOR_BITMAP, &bitmap,
		asksRecord ? &record : nullptr);
	if (asksRecord) {
		BMessage told;
		add_picture_record(picture_record_from_message(&record), &told);
		HG_FUZZ_CHECK(told == record);
	}
	if (status != B_OK)
		return 0;
	check_bitmap_stream(bitmap);
	check_png_round_trip(bitmap.Contents());
	return 0;
}
