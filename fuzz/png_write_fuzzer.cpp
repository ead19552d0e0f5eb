// Any bytes translated by the PNG translator from 'bits' into 'PNG ':
// whatever it accepts comes back from the PNG it wrote with the same size
// and colours.
#include "loaded_png_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	WatchedIO png;
	const status_t status = png_translate(data, size, B_TRANSLATOR_BITMAP, kPNGType, &png);
	HG_FUZZ_CHECK(status <= B_OK);
	if (status == B_OK)
		check_png_round_trip(std::vector<uint8>(data, data + size));
	return 0;
}
