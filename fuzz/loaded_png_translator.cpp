#include "loaded_png_translator.h"

#include <cstring>

#include "kits/translation/bitmap_header.h"

namespace {

const LoadedTranslator& png_translator()
{
	return translator_file(HG_PNG_TRANSLATOR_PATH);
}

}  // namespace

status_t png_translate(const uint8_t* data, size_t size, uint32 inType, uint32 outType,
	WatchedIO* out, BMessage* ioExtension)
{
	return checked_translation(png_translator().translate, data, size, inType, outType, out,
		ioExtension);
}

status_t png_identify(const uint8_t* data, size_t size, translator_info* info)
{
	return checked_identification(png_translator(), data, size, info);
}

void check_png_round_trip(const std::vector<uint8>& bitmap)
{
	WatchedIO png;
	HG_FUZZ_CHECK(png_translate(bitmap.data(), bitmap.size(), B_TRANSLATOR_BITMAP, kPNGType,
		&png) == B_OK);
	WatchedIO back;
	HG_FUZZ_CHECK(png_translate(png.Contents().data(), png.Contents().size(), kPNGType,
		B_TRANSLATOR_BITMAP, &back) == B_OK);
	check_bitmap_stream(back);
	const TranslatorBitmap before = bitmap_header_from_bytes(bitmap.data());
	const TranslatorBitmap after = bitmap_header_from_bytes(back.Contents().data());
	// The picture keeps its pixels, counted as every translator counts
	// them, whatever its bounds.
	const std::optional<BitmapGeometry> pixelsBefore = bounds_geometry(before.bounds);
	const std::optional<BitmapGeometry> pixelsAfter = bounds_geometry(after.bounds);
	HG_FUZZ_CHECK(pixelsBefore && pixelsAfter);
	HG_FUZZ_CHECK(pixelsAfter->width == pixelsBefore->width
		&& pixelsAfter->height == pixelsBefore->height);
	// The rows that went in may have been padded; those that come out
	// are packed.
	const size_t width = after.rowBytes / 4;
	const size_t height = after.dataSize / after.rowBytes;
	for (size_t y = 0; y < height; y++) {
		const uint8* a = bitmap.data() + kBitmapHeaderSize + y * before.rowBytes;
		const uint8* b = back.Contents().data() + kBitmapHeaderSize + y * after.rowBytes;
		for (size_t x = 0; x < width; x++)
			HG_FUZZ_CHECK(std::memcmp(a + 4 * x, b + 4 * x, 3) == 0);
	}
}

// libFuzzer calls this before its first run: the add-on is loaded by then,
// so that its code counts for coverage from the start.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
	png_translator();
	return 0;
}
