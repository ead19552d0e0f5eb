// The MAG writer's colour reduction: colour counts with both limits, the
// fixed palettes, the index plane, and lookups that agree with a search
// of the table from entry 0.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>

#include "codecs/mag_colour.h"
#include "support/bitmap_fixture.h"

namespace {

using Bytes = std::vector<uint8>;

struct Reduced {
	MAGColourTable table;
	MAGImageArea area;
	Bytes plane;
};

// The image packed into a work buffer of the writer's size, reduced.
Reduced reduce(const BitmapImage& image, uint32 limit)
{
	Reduced r;
	r.area = mag_image_area(uint32(image.left), uint32(image.top),
		uint32(image.left + image.width - 1), uint32(image.top + image.height - 1));
	Bytes buffer(4 * size_t(r.area.codedWidth8) * r.area.height);
	std::memcpy(buffer.data(), image.pixels.data(), 4 * image.pixels.size());
	const uint8* plane = reduce_colours(buffer.data(), buffer.size(), limit, &r.area, &r.table);
	r.plane.assign(plane, static_cast<const uint8*>(buffer.data() + buffer.size()));
	return r;
}

uint32 key_of(Pixel p)
{
	return (uint32(p.blue) << 24) | (uint32(p.green) << 16) | (uint32(p.red) << 8);
}

// Index of column x (coded-area column) in row y of the plane.
uint32 plane_index(const Reduced& r, uint32 x, uint32 y)
{
	if (r.table.count == 256)
		return r.plane[y * r.area.codedWidth + x];
	const uint8 byte = r.plane[y * r.area.codedWidth / 2 + x / 2];
	return x % 2 == 0 ? byte >> 4 : byte & 15;
}

// An image of count distinct colours, none of them black, each of them
// met in the first count pixels.
BitmapImage distinct_colours(int32 width, int32 height, uint32 count, int32 left = 0)
{
	BitmapImage image = make_image(width, height, kBlack, left);
	for (size_t i = 0; i < image.pixels.size(); i++) {
		const uint32 c = uint32(i % count) + 1;
		image.pixels[i] = Pixel{uint8(c * 37), uint8(c >> 8), uint8(c), 0};
	}
	return image;
}

// The image's colours as a search of the table from entry 0 finds them:
// in order of first appearance. The padding of the coded area adds none.
std::vector<uint32> first_appearance(const BitmapImage& image)
{
	std::vector<uint32> keys;
	for (const Pixel& p : image.pixels) {
		if (std::find(keys.begin(), keys.end(), key_of(p)) == keys.end())
			keys.push_back(key_of(p));
	}
	return keys;
}

}  // namespace

TEST(MAGColours, CountAndTable)
{
	struct Case {
		const char* name;
		BitmapImage image;
		uint32 limit;
		uint32 count;
		bool fromImage;
	};
	const Case cases[] = {
		{"one colour", make_image(8, 3, kBlue), 256, 16, true},
		// 100 columns leave 4 padding columns, which add no colour: an image
		// that fits keeps its colours.
		{"16 colours, padded, limit 16", distinct_colours(100, 2, 16), 16, 16, true},
		{"16 colours, padded, limit 256", distinct_colours(100, 2, 16), 256, 16, true},
		{"16 colours, unpadded, limit 16", distinct_colours(104, 2, 16), 16, 16, true},
		{"10 colours, limit 256", distinct_colours(40, 1, 10), 256, 16, true},
		{"17 colours, limit 256", distinct_colours(40, 1, 17), 256, 256, true},
		{"17 colours, limit 16", distinct_colours(40, 1, 17), 16, 16, false},
		{"256 colours", distinct_colours(256, 1, 256), 256, 256, true},
		{"255 colours and padding", distinct_colours(255, 1, 255, 1), 256, 256, true},
		{"256 colours and padding", distinct_colours(256, 1, 256, 1), 256, 256, true},
		{"257 colours", distinct_colours(300, 1, 257), 256, 256, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const Reduced r = reduce(c.image, c.limit);
		EXPECT_EQ(r.table.count, c.count);
		EXPECT_EQ(r.table.fromImage, c.fromImage);
		const uint32 mask = c.count == 256 ? 3 : 7;
		EXPECT_EQ(r.area.alignedStart, r.area.left & ~mask);
		EXPECT_EQ(r.area.codedWidth, (r.area.right | mask) - r.area.alignedStart + 1);
		if (c.fromImage) {
			std::vector<uint32> expected = first_appearance(c.image);
			ASSERT_EQ(r.table.used, expected.size());
			expected.resize(256, 0);
			EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r.table.keys));
		}
	}
}

TEST(MAGColours, FixedPalettes)
{
	// More than 16 colours at limit 16: the 8-colour palette.
	BitmapImage image = distinct_colours(24, 1, 24);
	image.at(0, 0) = Pixel{128, 127, 200, 0};
	image.at(1, 0) = Pixel{127, 255, 128, 0};
	Reduced r = reduce(image, 16);
	ASSERT_FALSE(r.table.fromImage);
	const Pixel palette8[8] = {kBlack, kRed, {0, 255, 0, 0}, {0, 255, 255, 0}, kBlue,
		{255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};
	for (uint32 n = 0; n < 16; n++)
		EXPECT_EQ(r.table.keys[n], n < 8 ? key_of(palette8[n]) : 0u) << n;
	EXPECT_EQ(plane_index(r, 0, 0), 5u);  // magenta
	EXPECT_EQ(plane_index(r, 1, 0), 3u);  // yellow

	// More than 256 at limit 256: the 216-colour palette, levels by 43.
	image = distinct_colours(300, 1, 300);
	image.at(0, 0) = Pixel{42, 43, 255, 0};
	image.at(1, 0) = Pixel{215, 214, 86, 9};
	image.at(2, 0) = Pixel{215, 214, 86, 200};
	r = reduce(image, 256);
	ASSERT_FALSE(r.table.fromImage);
	for (uint32 n = 0; n < 256; n++) {
		const uint32 expected = n < 216
			? key_of(Pixel{uint8(51 * (n / 36)), uint8(51 * (n / 6 % 6)), uint8(51 * (n % 6)), 0})
			: 0;
		EXPECT_EQ(r.table.keys[n], expected) << n;
	}
	EXPECT_EQ(plane_index(r, 0, 0), 11u);
	EXPECT_EQ(r.table.keys[11], key_of(Pixel{0, 51, 255, 0}));
	EXPECT_EQ(plane_index(r, 1, 0), 36u * 5 + 6 * 4 + 2);
	EXPECT_EQ(plane_index(r, 2, 0), plane_index(r, 1, 0));
}

TEST(MAGColours, IndexPlane)
{
	BitmapImage image = make_image(8, 2, kRed);
	for (int32 x = 4; x < 8; x++)
		image.at(x, 1) = kBlue;
	for (uint32 limit : {16u, 256u}) {
		const Reduced r = reduce(image, limit);
		EXPECT_EQ(r.table.count, 16u);
		EXPECT_EQ(r.plane, (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11}));
	}

	// Columns of the coded area outside the image hold index 0; pixels
	// that differ only in their fourth byte share an index.
	image = make_image(8, 2, kBlue, 3);
	for (int32 x = 0; x < 8; x++)
		image.at(x, 1) = Pixel{0, 200, uint8(x % 2 ? 10 : 20), uint8(x)};
	const Reduced r = reduce(image, 16);
	ASSERT_EQ(r.area.codedWidth, 16u);
	for (uint32 y = 0; y < 2; y++)
		for (uint32 x = 0; x < 16; x++) {
			const uint32 expected = x < 3 || x > 10 ? 0 : y == 0 ? 0 : x % 2 == 1 ? 1 : 2;
			EXPECT_EQ(plane_index(r, x, y), expected) << x << "," << y;
		}
}

TEST(MAGColours, LookupsAgreeWithASearchFromEntryZero)
{
	std::mt19937 random(7);
	for (uint32 colours : {2u, 15u, 16u, 17u, 100u, 255u, 256u}) {
		for (uint32 limit : {16u, 256u}) {
			SCOPED_TRACE(testing::Message() << colours << " colours, limit " << limit);
			// Colours that collide in their low bits, drawn in random order.
			std::vector<Pixel> palette;
			for (uint32 i = 0; i < colours; i++)
				palette.push_back(Pixel{uint8(i * 64), uint8(i / 4), uint8(i & 0xC0), uint8(i)});
			const int32 width = int32(8 + random() % 60);
			BitmapImage image = make_image(width, 20, kBlack, int32(random() % 9));
			for (Pixel& p : image.pixels)
				p = palette[random() % colours];
			const Reduced r = reduce(image, limit);
			const std::vector<uint32> expected = first_appearance(image);
			if (expected.size() > limit) {
				EXPECT_FALSE(r.table.fromImage);
				continue;
			}
			ASSERT_TRUE(r.table.fromImage);
			ASSERT_TRUE(std::equal(expected.begin(), expected.end(), r.table.keys));
			for (int32 y = 0; y < image.height; y++)
				for (int32 x = 0; x < image.width; x++) {
					const uint32 column = uint32(image.left + x) - r.area.alignedStart;
					const size_t entry = size_t(std::find(expected.begin(), expected.end(),
						key_of(image.at(x, y))) - expected.begin());
					ASSERT_EQ(plane_index(r, column, uint32(y)), entry) << x << "," << y;
				}
		}
	}
}
