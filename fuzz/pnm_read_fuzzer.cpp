// Any bytes through the PNM translator, identified and translated into
// 'bits' as the kind identification named: a well-formed bitmap stream or
// an error, and whatever it decodes it writes back as PPM and PAM without
// losing a colour.
#include "loaded_pnm_translator.h"

#include "kits/translation/pnm/pnm_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	translator_info info{};
	const bool known = checked_identification(pnm_translator(), data, size, &info) == B_OK;
	// Unidentified bytes still go in as a PPM: the decoder reads whatever
	// header it finds.
	const uint32 type = known ? info.type : kPPMType;
	if (type == B_TRANSLATOR_BITMAP)
		return 0;
	WatchedIO bitmap;
	const status_t status = checked_translation(pnm_translator().translate, data, size, type,
		B_TRANSLATOR_BITMAP, &bitmap);
	// What identification accepted, the decoder reads, or finds short or
	// damaged later.
	if (status != B_OK)
		return 0;
	check_bitmap_stream(bitmap);
	check_pnm_round_trip(bitmap.Contents());
	return 0;
}
