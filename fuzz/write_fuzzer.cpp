// Any bytes translated from 'bits' into MAG, under the write setting of
// bit 0 of the last byte and then under the other one. Whatever the
// writer accepts comes out as a MAG file of the colour count the setting
// allows, which Identify recognises and the reader reads back with the
// image's own integer bounds.
#include <cmath>

#include "addon/exports.h"
#include "kits/translation/bitmap_header.h"
#include "fuzz_addon.h"
#include "ui/settings.h"

namespace {

void check_written_file(const WatchedIO& mag, const TranslatorBitmap& source, int8 mode)
{
	const std::vector<uint8>& file = mag.Contents();
	WatchedIO in(file.data(), file.size());
	translator_info info;
	HG_FUZZ_CHECK(Identify(&in, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP) == B_OK);
	HG_FUZZ_CHECK(info.type == four_cc("MAG "));
	const bool has256 = file.size() > 35 && (file[35] & 0x80) != 0;
	HG_FUZZ_CHECK(mode != 0 || !has256);

	WatchedIO bitmap;
	rmode = 0;
	HG_FUZZ_CHECK(fuzz_translate(file.data(), file.size(), four_cc("MAG "),
		B_TRANSLATOR_BITMAP, &bitmap) == B_OK);
	rmode = 1;
	const TranslatorBitmap header = check_bitmap_stream(bitmap);
	HG_FUZZ_CHECK(header.bounds.left == std::trunc(source.bounds.left));
	HG_FUZZ_CHECK(header.bounds.top == std::trunc(source.bounds.top));
	HG_FUZZ_CHECK(header.bounds.right == std::trunc(source.bounds.right));
	HG_FUZZ_CHECK(header.bounds.bottom == std::trunc(source.bounds.bottom));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const int8 first = int8(setting_byte(data, size) & 1);
	for (int8 mode : {first, int8(1 - first)}) {
		wmode = mode;
		WatchedIO mag;
		status_t status = fuzz_translate(data, size, B_TRANSLATOR_BITMAP, four_cc("MAG "), &mag);
		HG_FUZZ_CHECK(status <= B_OK);
		if (status == B_OK)
			check_written_file(mag, bitmap_header_from_bytes(data), mode);
	}
	wmode = 1;
	return 0;
}
