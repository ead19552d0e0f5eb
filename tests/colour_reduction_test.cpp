// The colour reduction on rows of pixels: only the pixels of each row
// change, the byte without colour counts for nothing, and pictures that
// fit keep their pixels or only move onto the levels asked for. Pictures
// of few distinct pixels held as one byte a pixel give every byte back.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "reduce/colour_reduction.h"
#include "reduce/indexed_rows.h"

namespace {

// width x height pixels in rows of rowBytes, the bytes behind each row's
// pixels set to a mark; colour(x, y) gives blue, green, red.
struct Picture {
	uint32 width, height;
	size_t rowBytes;
	std::vector<uint8> bytes;

	template <typename Colour>
	Picture(uint32 w, uint32 h, size_t stride, Colour colour)
		: width(w), height(h), rowBytes(stride), bytes(stride * h, 0xAB)
	{
		for (uint32 y = 0; y < h; y++)
			for (uint32 x = 0; x < w; x++) {
				const uint32 bgr = colour(x, y);
				uint8* pixel = &bytes[y * stride + 4 * x];
				pixel[0] = uint8(bgr >> 16);
				pixel[1] = uint8(bgr >> 8);
				pixel[2] = uint8(bgr);
				pixel[3] = uint8(x * 7 + y);  // no colour, whatever it holds
			}
	}

	PixelRows Rows() { return {bytes.data(), width, height, rowBytes}; }

	std::set<uint32> Colours() const
	{
		std::set<uint32> colours;
		for (uint32 y = 0; y < height; y++)
			for (uint32 x = 0; x < width; x++) {
				const uint8* pixel = &bytes[y * rowBytes + 4 * x];
				colours.insert(uint32(pixel[0]) << 16 | uint32(pixel[1]) << 8 | pixel[2]);
			}
		return colours;
	}

	bool PaddingKept() const
	{
		for (uint32 y = 0; y < height; y++)
			for (size_t at = 4 * size_t(width); at < rowBytes; at++)
				if (bytes[y * rowBytes + at] != 0xAB)
					return false;
		return true;
	}
};

uint32 many_colours(uint32 x, uint32 y)
{
	return (x * 37 % 256) << 16 | (y * 53 % 256) << 8 | ((x + y) * 11 % 256);
}

// Reduced in place or as a table and indices, the picture is the same.
TEST(ColourReduction, ChangesOnlyThePixelsOfEachRow)
{
	struct Case {
		const char* name;
		uint32 colours;
		bool dither;
		uint32 width, height;
	};
	const Case cases[] = {{"16, dithered", 16, true, 45, 30}, {"256, dithered", 256, true, 45, 30},
		{"16, nearest", 16, false, 45, 30},
		{"16, dithered, large enough to be reduced from its colour cells", 16, true, 260, 140},
		{"256, nearest, from its colour cells", 256, false, 260, 140},
		{"16, dithered, so large that its palettes are judged on a sample", 16, true, 2100,
			2000}};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Picture picture(test.width, test.height, 4 * test.width + 12, many_colours);
		Picture copy = picture;
		const size_t before = picture.Colours().size();
		ReductionChoice choice;
		choice.colours = test.colours;
		choice.dither = test.dither;
		ReductionOutcome outcome;
		ASSERT_EQ(reduce_colours(picture.Rows(), choice, &outcome), B_OK);
		EXPECT_EQ(outcome.coloursBefore, before);
		if (!adaptive_palette_built()) {
			EXPECT_EQ(outcome.coloursAfter, 0u);
			continue;
		}
		EXPECT_EQ(outcome.coloursAfter, picture.Colours().size());
		EXPECT_LE(outcome.coloursAfter, test.colours);
		EXPECT_TRUE(picture.PaddingKept());

		ReductionOutcome indexedOutcome;
		std::optional<IndexedRows> indexed;
		ASSERT_EQ(reduce_to_indexed(copy.Rows(), choice, &indexedOutcome, &indexed), B_OK);
		ASSERT_TRUE(indexed.has_value());
		EXPECT_EQ(indexedOutcome.coloursBefore, outcome.coloursBefore);
		EXPECT_EQ(indexedOutcome.coloursAfter, outcome.coloursAfter);
		for (uint32 y = 0; y < copy.height; y++)
			indexed->ExpandRow(y, copy.bytes.data() + y * copy.rowBytes);
		EXPECT_EQ(copy.bytes, picture.bytes);
	}
}

TEST(ColourReduction, PicturesThatFitKeepTheirPixels)
{
	// Two colours that differ in the byte without colour alone are one.
	Picture picture(17, 9, 4 * 17 + 4,
		[](uint32 x, uint32) { return x < 8 ? 0x102030u : 0xFFFFFFu; });
	const std::vector<uint8> original = picture.bytes;
	ReductionChoice choice;
	choice.colours = 16;
	ReductionOutcome outcome;
	ASSERT_EQ(reduce_colours(picture.Rows(), choice, &outcome), B_OK);
	EXPECT_EQ(outcome.coloursBefore, 2u);
	EXPECT_FALSE(outcome.Lost());
	EXPECT_EQ(picture.bytes, original);
}

// A picture that fits, on a machine of few bits a channel: each colour
// moves to the level the machine shows for it, its top bits, kept as
// the evenly spaced value of that level.
TEST(ColourReduction, PicturesThatFitMoveToTheLevelsShown)
{
	struct Case {
		const char* name;
		uint32 bits;
		uint32 colour, onLevels;
	};
	const Case cases[] = {
		{"4 bits, level << 4", 4, 0x607010u, 0x667711u},
		{"4 bits, level << 4 | 0xF, neighbours kept apart", 4, 0x6F7F1Fu, 0x667711u},
		{"4 bits, level x 17", 4, 0x667711u, 0x667711u},
		{"4 bits, ends", 4, 0x00FF0Fu, 0x00FF00u},
		{"3 bits, level << 5", 3, 0x20E0C0u, 0x24FFDBu},
		{"3 bits, level << 5 | 0x1F", 3, 0x3FFFDFu, 0x24FFDBu},
		{"3 bits, evenly spaced", 3, 0x246DB6u, 0x246DB6u},
		{"3 bits, between levels", 3, 0x102030u, 0x002424u},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Picture picture(17, 9, 4 * 17 + 4,
			[&](uint32 x, uint32) { return x < 8 ? test.colour : 0xFFFFFFu; });
		ReductionChoice choice;
		choice.colours = 16;
		choice.channelBits = test.bits;
		ReductionOutcome outcome;
		ASSERT_EQ(reduce_colours(picture.Rows(), choice, &outcome), B_OK);
		EXPECT_EQ(picture.Colours(), (std::set<uint32>{test.onLevels, 0xFFFFFFu}));
		EXPECT_FALSE(outcome.Lost());
		EXPECT_TRUE(picture.PaddingKept());
	}
}

// Two pixels of one colour that differ in the byte without colour are
// two entries here: held as indices, every byte of the rows comes back.
TEST(IndexedRows, HoldUpTo256DistinctPixels)
{
	struct Case {
		const char* name;
		uint32 distinct;
		bool indexed;
	};
	const Case cases[] = {{"one", 1, true}, {"256, as many as an index names", 256, true},
		{"257", 257, false}};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		constexpr uint32 kWidth = 33;
		auto value = [&](uint32 x, uint32 y) { return (y * kWidth + x) % test.distinct; };
		Picture picture(kWidth, 17, 4 * kWidth + 8,
			[&](uint32 x, uint32 y) { return value(x, y) / 2 * 0x010203u; });
		for (uint32 y = 0; y < picture.height; y++)
			for (uint32 x = 0; x < picture.width; x++)
				picture.bytes[y * picture.rowBytes + 4 * x + 3] = uint8(value(x, y) % 2);

		const std::optional<IndexedRows> indexed = index_rows(picture.Rows());
		ASSERT_EQ(indexed.has_value(), test.indexed);
		if (!indexed)
			continue;
		EXPECT_EQ(indexed->table.size(), test.distinct);
		std::vector<uint8> row(4 * kWidth);
		for (uint32 y = 0; y < picture.height; y++) {
			indexed->ExpandRow(y, row.data());
			const auto start = picture.bytes.begin() + ptrdiff_t(y * picture.rowBytes);
			EXPECT_TRUE(std::equal(row.begin(), row.end(), start)) << "row " << y;
		}
	}
}

}  // namespace
