// Images of at most 256 colours, written as MAG and read back, return
// their own bounds and pixels. The input describes the image: its size
// and place, a palette, the write setting (only an image of at most 16
// colours may be written under the 16-colour setting) and the palette
// indices of its pixels, repeated when the input runs out.
#include <cstring>
#include <vector>

#include "addon/exports.h"
#include "kits/translation/bitmap_header.h"
#include "fuzz_addon.h"
#include "ui/settings.h"

namespace {

// Hands out the input's bytes in turn, then zeros.
class ByteSource {
public:
	ByteSource(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
	uint8 Next() { return fNext < fSize ? fData[fNext++] : 0; }
	uint16 Next16() { return uint16(Next() << 8 | Next()); }
	const uint8_t* Rest() const { return fData + fNext; }
	size_t RestSize() const { return fSize - fNext; }

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fNext = 0;
};

constexpr uint32 kMaxWidth = 300;
constexpr uint32 kMaxHeight = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	ByteSource source(data, size);
	const uint32 width = 1 + source.Next16() % kMaxWidth;
	const uint32 height = 1 + source.Next() % kMaxHeight;
	const uint32 left = source.Next16() % (65537 - width);
	const uint32 top = source.Next16() % (65537 - height);
	const uint8 settings = source.Next();
	const size_t paletteSize = 1 + source.Next();
	uint8 palette[256][4];
	for (size_t i = 0; i < paletteSize; i++) {
		for (int channel = 0; channel < 3; channel++)
			palette[i][channel] = source.Next();
		palette[i][3] = source.Next();  // carries no colour; the writer ignores it
	}

	TranslatorBitmap header{};
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = BRect(float(left), float(top), float(left + width - 1), float(top + height - 1));
	header.rowBytes = 4 * width;
	header.colors = B_RGB32;
	header.dataSize = header.rowBytes * height;
	std::vector<uint8> stream(kBitmapHeaderSize + header.dataSize);
	bitmap_header_to_bytes(header, stream.data());

	// Palette entries may repeat a colour: colours are counted by the first
	// entry that holds each.
	size_t firstOfColour[256];
	for (size_t i = 0; i < paletteSize; i++) {
		size_t first = 0;
		while (std::memcmp(palette[first], palette[i], 3) != 0)
			first++;
		firstOfColour[i] = first;
	}
	const uint8_t* indices = source.Rest();
	const size_t indexCount = source.RestSize();
	bool used[256] = {};
	size_t colours = 0;
	for (size_t pixel = 0; pixel < size_t(width) * height; pixel++) {
		const size_t index = indexCount > 0 ? indices[pixel % indexCount] % paletteSize : 0;
		std::memcpy(stream.data() + kBitmapHeaderSize + 4 * pixel, palette[index], 4);
		if (!used[firstOfColour[index]]) {
			used[firstOfColour[index]] = true;
			colours++;
		}
	}

	wmode = colours <= 16 ? int8(settings & 1) : 1;
	rmode = int8((settings >> 1) & 1);
	WatchedIO mag;
	HG_FUZZ_CHECK(fuzz_translate(stream.data(), stream.size(), B_TRANSLATOR_BITMAP,
		four_cc("MAG "), &mag) == B_OK);
	WatchedIO bitmap;
	HG_FUZZ_CHECK(fuzz_translate(mag.Contents().data(), mag.Contents().size(), four_cc("MAG "),
		B_TRANSLATOR_BITMAP, &bitmap) == B_OK);
	wmode = 1;
	rmode = 1;

	const TranslatorBitmap back = check_bitmap_stream(bitmap);
	HG_FUZZ_CHECK(back.bounds == header.bounds);
	const uint8* pixels = bitmap.Contents().data() + kBitmapHeaderSize;
	for (size_t i = 0; i < header.dataSize; i += 4)
		HG_FUZZ_CHECK(std::memcmp(pixels + i, stream.data() + kBitmapHeaderSize + i, 3) == 0);
	return 0;
}
