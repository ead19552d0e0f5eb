// Any bytes through the PNG translator, identified and translated from
// 'PNG ' into 'bits': a well-formed bitmap stream or an error, and
// whatever it decodes it writes back as PNG without losing a colour.
#include "loaded_png_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	translator_info info{};
	png_identify(data, size, &info);
	WatchedIO bitmap;
	if (png_translate(data, size, kPNGType, B_TRANSLATOR_BITMAP, &bitmap) != B_OK)
		return 0;
	check_bitmap_stream(bitmap);
	check_png_round_trip(bitmap.Contents());
	return 0;
}
