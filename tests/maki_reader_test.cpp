// The decoder entry and the MAKI01 branch.
#include <gtest/gtest.h>

#include <cstring>

#include "addon/exports.h"
#include "codecs/maki_format.h"
#include "kits/support/byte_order.h"
#include "support/codec_run.h"
#include "support/maki_encoder.h"
#include "support/recording_stream.h"
#include "support/translation_fixture.h"
#include "support/type_codes.h"

namespace {

DecodedBitmap decode(const std::vector<uint8>& file, uint32 reported = kMAKI)
{
	return decode_to_bitmap(file, reported);
}

// The small image of the format's own example: indices 5 and 10 in the
// first two columns of row 0, 0 elsewhere.
IndexImage example_image(MAKIVariant variant)
{
	IndexImage image = make_index_image(32, 8, 16);
	const uint32 distance = variant == MAKIVariant::k01A ? 2 : 4;
	for (uint32 y = 0; y < 8; y += distance) {
		image.at(0, int32(y)) = 5;
		image.at(1, int32(y)) = 10;
	}
	return image;
}

}  // namespace

TEST(MAKIReader, FormatExampleForBothVariants)
{
	for (MAKIVariant variant : {MAKIVariant::k01A, MAKIVariant::k01B}) {
		SCOPED_TRACE(variant == MAKIVariant::k01A ? "01A" : "01B");
		// Every pair repeats the pair 2 (01A) or 4 (01B) rows up, so the
		// file holds only row 0: one flag A bit, one pair bit, one byte.
		const IndexImage image = example_image(variant);
		MAKILayoutOffsets offsets;
		std::vector<uint8> file = encode_maki(image, {variant}, &offsets);
		const std::vector<uint8> layers(file.begin() + 96, file.end());
		EXPECT_EQ(layers, (std::vector<uint8>{0x80, 0x80, 0x00, 0x5A}));
		expect_bitmap(decode(file), expected_bitmap(image, 0, 0));
	}
	// The same layers read as the other variant repeat at the other distance.
	std::vector<uint8> file = encode_maki(example_image(MAKIVariant::k01A));
	std::memcpy(file.data(), "MAKI01B ", 8);
	expect_bitmap(decode(file), expected_bitmap(example_image(MAKIVariant::k01B), 0, 0));
}

TEST(MAKIReader, FlagBNibblesFillTheTileRows)
{
	// MAKI01B, so that the four rows of the first band are coded as they
	// are and the second band, repeating them, codes nothing. Pairs set in
	// the left tile: row 0 pairs 0 and 3, row 1 all, row 3 pair 3: flag B
	// 0x9F 0x01 and seven pixel-data bytes.
	IndexImage image = make_index_image(32, 8, 16);
	const uint8 rows[4][8] = {{1, 2, 0, 0, 0, 0, 0, 3}, {4, 5, 6, 7, 8, 9, 10, 11},
		{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 12, 13}};
	for (int32 y = 0; y < 8; y++)
		std::memcpy(&image.at(0, y), rows[y % 4], 8);
	MAKILayoutOffsets offsets;
	const std::vector<uint8> file = encode_maki(image, {MAKIVariant::k01B}, &offsets);
	EXPECT_EQ(std::vector<uint8>(file.begin() + 96, file.begin() + long(offsets.pixels)),
		(std::vector<uint8>{0x80, 0x9F, 0x01}));
	EXPECT_EQ(offsets.end - offsets.pixels, 7u);
	expect_bitmap(decode(file), expected_bitmap(image, 0, 0));
}

TEST(MAKIReader, ClearFlagAConsumesNothing)
{
	// Flag B and pixel bytes the header counts but no flag asks for are
	// read with the rest and left unused.
	const IndexImage image = make_index_image(32, 8, 16);
	std::vector<uint8> file = encode_maki(image);
	ASSERT_EQ(file.size(), 97u);
	file.insert(file.end(), {0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78});
	store_be16(file.data() + kMAKIHeaderOffset + kMAKIFlagBSizeField, 2);
	store_be16(file.data() + kMAKIHeaderOffset + kMAKIPixelASizeField, 2);
	store_be16(file.data() + kMAKIHeaderOffset + kMAKIPixelBSizeField, 2);
	RecordingStream in(file), out;
	ASSERT_EQ(translate_stream(&in, kMAKI, &out), B_OK);
	EXPECT_EQ(in.Calls().back().size, 1u + 6u);
	TranslatorBitmap header;
	BitmapImage decoded;
	ASSERT_TRUE(parse_bitmap_stream(out.Contents(), &header, &decoded));
	EXPECT_TRUE(decoded.pixels == expected_bitmap(image, 0, 0).pixels);
}

TEST(MAKIReader, ImagesOfEveryShapeRoundTrip)
{
	ReadModeScope scope(0);
	struct Case { int32 width, height; uint16 xStart, yStart; };
	const Case cases[] = {
		{640, 400, 0, 0},     // the full screen of the format's machines
		{64, 8, 16, 100},     // starting at column 16: rows of 256 bytes
		{48, 12, 0, 0},       // three blocks a band: a flag A byte spans bands
		{16, 4, 0, 0},        // one block: less than a byte of flag A
		{20, 6, 3, 5},        // not whole blocks: decoded over 32 x 8
		{1, 1, 0, 0},
		{200, 37, 7, 1},
	};
	for (const Case& c : cases) {
		for (MAKIVariant variant : {MAKIVariant::k01A, MAKIVariant::k01B}) {
			SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.xStart
				<< "," << c.yStart << (variant == MAKIVariant::k01A ? " 01A" : " 01B"));
			const IndexImage image = patterned_index_image(c.width, c.height, 16, uint32(c.width));
			const std::vector<uint8> file =
				encode_maki(image, {variant, c.xStart, c.yStart, false});
			expect_bitmap(decode(file), expected_bitmap(image, c.xStart, c.yStart));
		}
	}
}

TEST(MAKIReader, ColourTableEntriesBecomePixels)
{
	IndexImage image = make_index_image(16, 4, 16);
	image.palette[3] = {0x22, 0x11, 0x33};  // stored as green 0x11, red 0x22, blue 0x33
	image.at(0, 0) = 3;
	DecodedBitmap decoded = decode(encode_maki(image));
	ASSERT_EQ(decoded.status, B_OK);
	EXPECT_EQ(decoded.image.at(0, 0), (Pixel{0x33, 0x11, 0x22, 0}));
	// Index 0, whatever its colour, is what a flag A of zeros gives.
	EXPECT_EQ(decoded.image.at(5, 3), (Pixel{image.palette[0].blue, image.palette[0].green,
		image.palette[0].red, 0}));
}

TEST(MAKIReader, TwoHundredLineImagesUnderBothSettings)
{
	const IndexImage image = patterned_index_image(32, 8, 16, 7);
	struct Case { int8 mode; bool flag; bool doubled; };
	const Case cases[] = {{1, true, true}, {0, true, false}, {1, false, false}, {5, true, true}};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "rmode " << int(c.mode) << " flag " << c.flag);
		ReadModeScope scope(c.mode);
		DecodedBitmap decoded = decode(encode_maki(image, {MAKIVariant::k01B, 0, 100, c.flag}));
		expect_bitmap(decoded, expected_bitmap(image, 0, 100, c.doubled));
		EXPECT_EQ(decoded.header.bounds.top, c.doubled ? 200 : 100);
		EXPECT_EQ(decoded.header.bounds.bottom, c.doubled ? 215 : 107);
		EXPECT_EQ(decoded.header.rowBytes, 128u);
		EXPECT_EQ(decoded.header.dataSize, c.doubled ? 2048u : 1024u);
	}
}

TEST(MAKIReader, DoubledBoundsOfTallImagesDoNotWrap)
{
	// Doubled as 16-bit values, row 40000 would wrap to 14464.
	ReadModeScope scope(1);
	const IndexImage image = patterned_index_image(16, 4, 16, 3);
	DecodedBitmap decoded = decode(encode_maki(image, {MAKIVariant::k01A, 0, 40000, true}));
	expect_bitmap(decoded, expected_bitmap(image, 0, 40000, true));
	EXPECT_EQ(decoded.header.bounds.top, 80000);
	EXPECT_EQ(decoded.header.bounds.bottom, 80007);
	EXPECT_EQ(decoded.header.dataSize, 8u * 64u);
}

TEST(DecoderEntry, SignatureDecidesWhateverTheReportedType)
{
	const IndexImage image = patterned_index_image(32, 8, 16, 1);
	const std::vector<uint8> file = encode_maki(image);
	expect_bitmap(decode(file, kMAG), expected_bitmap(image, 0, 0));

	struct Case { const char* name; std::vector<uint8> data; Reason reason; };
	std::vector<uint8> nearMiss = file;
	nearMiss[6] = 'C';
	const Case cases[] = {
		{"short of a signature block", std::vector<uint8>(file.begin(), file.begin() + 31),
			Reason::kEndsInSignature},
		{"empty", {}, Reason::kEndsInSignature},
		{"MAKI01C", nearMiss, Reason::kUnknownSignature},
		{"no signature", std::vector<uint8>(64, 'x'), Reason::kUnknownSignature},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingStream in(c.data), out;
		EXPECT_EQ(translate_stream(&in, kMAKI, &out), B_NO_TRANSLATOR);
		EXPECT_EQ(read_with_codec(c.data), refused(c.reason));
		EXPECT_TRUE(out.Calls().empty());
	}
}

TEST(MAKIReader, StreamFailuresEndTheTranslation)
{
	const std::vector<uint8> file = encode_maki(patterned_index_image(32, 8, 16, 2));
	// Reads: signature block, header, colour table, compressed data.
	struct Case { size_t read; RecordingStream::Failure failure; status_t expected; bool headerOut; };
	const Case cases[] = {
		{0, RecordingStream::Failure::kError, B_IO_ERROR, false},
		{1, RecordingStream::Failure::kShortCount, B_NO_TRANSLATOR, false},
		{2, RecordingStream::Failure::kError, B_PERMISSION_DENIED, true},
		{3, RecordingStream::Failure::kShortCount, B_NO_TRANSLATOR, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.read);
		RecordingStream in(file), out;
		in.FailCall(c.read, c.failure, c.expected);
		EXPECT_EQ(translate_stream(&in, kMAKI, &out), c.expected);
		EXPECT_EQ(out.Contents().size(), c.headerOut ? 32u : 0u);
	}
	RecordingStream in(file), out;
	out.FailCall(3, RecordingStream::Failure::kShortCount);  // SetSize, header, row 0, row 1
	EXPECT_EQ(translate_stream(&in, kMAKI, &out), B_NO_TRANSLATOR);
}

TEST(MAKIReader, MalformedFilesAreRefused)
{
	ReadModeScope scope(1);
	const std::vector<uint8> good = encode_maki(patterned_index_image(32, 8, 16, 9), {});
	auto patched = [&good](size_t field, uint16 value) {
		std::vector<uint8> file = good;
		store_be16(file.data() + kMAKIHeaderOffset + field, value);
		return file;
	};
	auto with_bounds = [&good](uint16 xStart, uint16 yStart, uint16 xEnd, uint16 yEnd) {
		std::vector<uint8> file = good;
		store_be16(file.data() + kMAKIHeaderOffset + kMAKIExtFlagsField, kMAKIExt200Lines);
		const uint16 bounds[4] = {xStart, yStart, xEnd, yEnd};
		for (size_t i = 0; i < 4; i++)
			store_be16(file.data() + kMAKIHeaderOffset + kMAKIXStartField + 2 * i, bounds[i]);
		return file;
	};
	const uint16 flagBSize = load_be16(good.data() + kMAKIHeaderOffset + kMAKIFlagBSizeField);
	const uint16 pixelBSize = load_be16(good.data() + kMAKIHeaderOffset + kMAKIPixelBSizeField);
	struct Case { const char* name; std::vector<uint8> file; bool headerWritten; Reason reason; };
	const Case cases[] = {
		// Refused from the header alone: nothing reaches the output.
		{"no columns", with_bounds(8, 0, 8, 8), false, Reason::kEmptyBounds},
		{"columns reversed", with_bounds(32, 0, 0, 8), false, Reason::kEmptyBounds},
		{"rows reversed", with_bounds(0, 8, 32, 0), false, Reason::kEmptyBounds},
		{"data beyond 2N", patched(kMAKIPixelASizeField, 0xFFFF), false,
			Reason::kAreasBeyondWorkBuffer},
		{"work buffer past 32 bits", with_bounds(0, 0, 65535, 65535), false,
			Reason::kImageTooLarge},
		{"doubled data past 32 bits", with_bounds(0, 0, 65520, 16000), false,
			Reason::kImageTooLarge},
		// Found while decoding: the output keeps its size and header.
		{"flag B runs out", patched(kMAKIFlagBSizeField, uint16(flagBSize - 2)), true, Reason::kFlagBRunsOut},
		{"pixel data runs out", patched(kMAKIPixelBSizeField, uint16(pixelBSize - 1)), true, Reason::kPixelDataRunOut},
		{"file ends in the data", std::vector<uint8>(good.begin(), good.end() - 1), true,
			Reason::kEndsInImageData},
		{"file ends in the colour table", std::vector<uint8>(good.begin(), good.begin() + 60), true,
			Reason::kEndsInColourTable},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingStream in(c.file), out;
		EXPECT_EQ(translate_stream(&in, kMAKI, &out), B_NO_TRANSLATOR);
		EXPECT_EQ(read_with_codec(c.file), refused(c.reason));
		if (c.headerWritten) {
			EXPECT_EQ(out.Contents().size(), 32u);
			EXPECT_EQ(out.Size(), off_t(32 + 32 * 8 * 4));
		} else {
			EXPECT_TRUE(out.Calls().empty());
		}
	}
}
