// MAG files written by the add-on read back through its own reader: every
// image of at most 256 colours returns pixel for pixel (the fourth byte
// comes back 0), and an image of more returns in its fixed palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "support/bitmap_fixture.h"
#include "support/corpus.h"
#include "support/mag_writer_fixture.h"
#include "support/translation_fixture.h"

namespace {

// What the reader gives back for pixels: no fourth byte.
BitmapImage without_fourth_byte(BitmapImage image)
{
	for (Pixel& p : image.pixels)
		p.alpha = 0;
	return image;
}

// The bitmap stream written as MAG and read back, as an image.
BitmapImage round_trip(const std::vector<uint8>& stream, int8 mode)
{
	const std::vector<uint8> file = mag_file_of(stream, mode);
	EXPECT_FALSE(file.empty());
	TranslationResult result = translate_bytes(file, four_cc("MAG "), B_TRANSLATOR_BITMAP);
	EXPECT_EQ(result.status, B_OK);
	TranslatorBitmap header;
	BitmapImage back;
	EXPECT_TRUE(parse_bitmap_stream(result.output, &header, &back));
	return back;
}

void expect_same_image(const BitmapImage& actual, const BitmapImage& expected)
{
	ASSERT_EQ(actual.left, expected.left);
	ASSERT_EQ(actual.top, expected.top);
	ASSERT_EQ(actual.width, expected.width);
	ASSERT_EQ(actual.height, expected.height);
	for (int32 y = 0; y < expected.height; y++)
		for (int32 x = 0; x < expected.width; x++)
			ASSERT_EQ(actual.at(x, y), expected.at(x, y)) << "pixel " << x << "," << y;
}

// Pictures that exercise every copy position: runs, repeats of the rows
// above at several distances, and noise, drawn from count colours, black
// among them. The padding of the coded area adds no colour of its own, so
// pictures without black keep their colours too (mag_colour_test).
BitmapImage patterned(std::mt19937& random, int32 width, int32 height, int32 left, int32 top,
	uint32 count)
{
	std::vector<Pixel> palette = {Pixel{0, 0, 0, 77}};
	while (palette.size() < count) {
		const Pixel p{uint8(random()), uint8(random()), uint8(random()), uint8(random())};
		if (std::none_of(palette.begin(), palette.end(),
			[&p](Pixel q) { return q.blue == p.blue && q.green == p.green && q.red == p.red; }))
			palette.push_back(p);
	}
	BitmapImage image = make_image(width, height, kBlack, left, top);
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++) {
			const uint32 roll = random() % 8;
			const int32 up = int32(1u << (random() % 5));
			if (roll < 3 && x > 0)
				image.at(x, y) = image.at(x - 1, y);
			else if (roll < 6 && y >= up)
				image.at(x, y) = image.at(x, y - up);
			else
				image.at(x, y) = palette[random() % count];
		}
	// Every colour appears at least once.
	for (uint32 i = 0; i < count && i < image.pixels.size(); i++)
		image.pixels[image.pixels.size() - 1 - i] = palette[i];
	return image;
}

}  // namespace

TEST(MAGRoundTrip, EveryImageOfAtMost256Colours)
{
	std::mt19937 random(2026);
	for (uint32 colours : {1u, 2u, 16u, 17u, 256u}) {
		for (int32 width = 1; width <= 40; width++) {
			for (int32 left : {0, 1, 3, 6, 13}) {
				for (int32 height : {1, 2, 5, 19}) {
					SCOPED_TRACE(testing::Message() << colours << " colours, " << width << "x"
						<< height << " at " << left);
					const BitmapImage image = patterned(random, width, height, left, 7, colours);
					for (int8 mode : {int8(0), int8(1)}) {
						if (mode == 0 && colours > 16)
							continue;
						expect_same_image(round_trip(bitmap_stream(image), mode),
							without_fourth_byte(image));
					}
				}
			}
		}
	}
}

TEST(MAGRoundTrip, LargeAndFarImages)
{
	std::mt19937 random(5);
	struct Case { int32 width, height, left, top; uint32 colours; };
	const Case cases[] = {{640, 400, 0, 0, 256}, {65536, 2, 0, 0, 5}, {3, 2, 65533, 65534, 3},
		{1, 1, 65535, 65535, 1}, {333, 37, 4097, 3, 200}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		const BitmapImage image = patterned(random, c.width, c.height, c.left, c.top, c.colours);
		expect_same_image(round_trip(bitmap_stream(image), 1), without_fourth_byte(image));
	}
}

TEST(MAGRoundTrip, MoreColoursComeBackInTheFixedPalette)
{
	std::mt19937 random(11);
	const BitmapImage image = patterned(random, 37, 9, 5, 0, 300);
	for (int8 mode : {int8(0), int8(1)}) {
		SCOPED_TRACE(int(mode));
		BitmapImage expected = without_fourth_byte(image);
		for (Pixel& p : expected.pixels) {
			if (mode == 0) {
				p = Pixel{uint8(p.blue >= 128 ? 255 : 0), uint8(p.green >= 128 ? 255 : 0),
					uint8(p.red >= 128 ? 255 : 0), 0};
			} else {
				p = Pixel{uint8(51 * (p.blue / 43)), uint8(51 * (p.green / 43)),
					uint8(51 * (p.red / 43)), 0};
			}
		}
		expect_same_image(round_trip(bitmap_stream(image), mode), expected);
	}
}

// The collection's expected streams are pictures of at most 256 colours;
// each must come back unchanged.
TEST(MAGRoundTrip, CorpusPictures)
{
	namespace fs = std::filesystem;
	const fs::path root = HG_CORPUS_DIR;
	HG_NEED_CORPUS(root / "expected", root / "made");
	std::vector<fs::path> streams;
	for (const fs::path& folder : {root / "expected", root / "made"})
		for (const auto& entry : fs::directory_iterator(folder))
			if (entry.path().extension() == ".bits")
				streams.push_back(entry.path());
	EXPECT_GE(streams.size(), 18u);
	for (const fs::path& path : streams) {
		SCOPED_TRACE(path.string());
		const std::vector<uint8> stream = read_file_bytes(path);
		TranslatorBitmap header;
		BitmapImage image;
		ASSERT_TRUE(parse_bitmap_stream(stream, &header, &image));
		expect_same_image(round_trip(stream, 1), image);
	}
}
