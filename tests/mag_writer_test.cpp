// Writing bitmap streams as MAG files: exact files, the calls on the
// output, padded rows, and the input that is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "addon/exports.h"
#include "codecs/bitmap_stream.h"
#include "codecs/mag_format.h"
#include "addon/exports.h"
#include "kits/app/message.h"
#include "support/translation_fixture.h"
#include "kits/support/byte_order.h"
#include "kits/translation/picture_record.h"
#include "support/codec_run.h"
#include "support/mag_writer_fixture.h"
#include "support/recording_stream.h"

namespace {

using Bytes = std::vector<uint8>;

Pixel colour_of_letter(char letter)
{
	switch (letter) {
		case 'r': return kRed;
		case 'b': return kBlue;
		case 'g': return Pixel{0, 255, 0, 0};
		case 'y': return Pixel{0, 255, 255, 0};
		case 'w': return Pixel{255, 255, 255, 0};
		case 'c': return Pixel{255, 255, 0, 0};
		case 'm': return Pixel{255, 0, 255, 0};
		case 'o': return Pixel{0, 128, 255, 0};
		default: return kBlack;
	}
}

// A picture drawn with one letter per pixel, one string per row.
BitmapImage picture(const std::vector<std::string>& rows, int32 left = 0, int32 top = 0)
{
	BitmapImage image = make_image(int32(rows[0].size()), int32(rows.size()), kBlack, left, top);
	for (int32 y = 0; y < image.height; y++)
		for (int32 x = 0; x < image.width; x++)
			image.at(x, y) = colour_of_letter(rows[size_t(y)][size_t(x)]);
	return image;
}

// A MAG file as this writer lays it out, from its parts.
struct ExpectedFile {
	uint32 colourCount = 16;
	uint16 left = 0, top = 0, right = 0, bottom = 0;
	std::string colours;  // letters of the table entries in use
	Bytes flagA, flagB, pixels;
};

Bytes expected_file(const ExpectedFile& e)
{
	const std::string prologue = "MAKI02  BeOSHalvorengraphe v002\x1A";
	Bytes file(prologue.begin(), prologue.end());
	const uint32 flagAOffset = 32 + 3 * e.colourCount;
	const uint32 flagBOffset = flagAOffset + uint32(e.flagA.size());
	const uint32 pixelOffset = flagBOffset + uint32(e.flagB.size());
	uint8 header[32] = {};
	header[kMAGScreenModeField] = e.colourCount == 256 ? kScreenMode256Colors : 0;
	store_le16(header + kMAGXStartField, e.left);
	store_le16(header + kMAGYStartField, e.top);
	store_le16(header + kMAGXEndField, e.right);
	store_le16(header + kMAGYEndField, e.bottom);
	store_le32(header + kMAGFlagAOffsetField, flagAOffset);
	store_le32(header + kMAGFlagBOffsetField, flagBOffset);
	store_le32(header + kMAGFlagBSizeField, uint32(e.flagB.size()));
	store_le32(header + kMAGPixelOffsetField, pixelOffset);
	store_le32(header + kMAGPixelSizeField, uint32(e.pixels.size()));
	file.insert(file.end(), header, header + 32);
	for (uint32 i = 0; i < e.colourCount; i++) {
		const Pixel p = i < e.colours.size() ? colour_of_letter(e.colours[i]) : kBlack;
		file.insert(file.end(), {p.green, p.red, p.blue});
	}
	for (const Bytes* area : {&e.flagA, &e.flagB, &e.pixels})
		file.insert(file.end(), area->begin(), area->end());
	return file;
}

// The bitmap stream of an image with rows padded to rowBytes; the pad
// bytes are junk, and the last row's padding is left out when asked.
Bytes padded_stream(const BitmapImage& image, uint32 rowBytes, bool lastRowPadded = true)
{
	const uint32 pixelRow = 4 * uint32(image.width);
	const uint32 dataSize = rowBytes * uint32(image.height)
		- (lastRowPadded ? 0 : rowBytes - pixelRow);
	Bytes stream = bitmap_stream(image);
	TranslatorBitmap header = bitmap_header_from_bytes(stream.data());
	header.rowBytes = rowBytes;
	header.dataSize = dataSize;
	Bytes padded(kBitmapHeaderSize + dataSize, 0xA5);
	bitmap_header_to_bytes(header, padded.data());
	for (int32 y = 0; y < image.height; y++)
		std::memcpy(padded.data() + kBitmapHeaderSize + size_t(y) * rowBytes,
			stream.data() + kBitmapHeaderSize + size_t(y) * pixelRow, pixelRow);
	return padded;
}

Bytes with_header(Bytes stream, void (*change)(TranslatorBitmap*))
{
	TranslatorBitmap header = bitmap_header_from_bytes(stream.data());
	change(&header);
	bitmap_header_to_bytes(header, stream.data());
	return stream;
}

}  // namespace

TEST(MAGWriter, ExampleFilesByteForByte)
{
	struct Case {
		const char* name;
		std::vector<std::string> rows;
		ExpectedFile expected;
	};
	const std::string eightColours = "rrrrbbbbggggyyyywwwwccccmmmmoooo";
	const Case cases[] = {
		{"red row over 4 red and 4 blue", {"rrrrrrrr", "rrrrbbbb"},
			{16, 0, 0, 7, 1, "rb", {0xC0, 0x00}, {0x01, 0x41}, {0x00, 0x00, 0x11, 0x11}}},
		// The unit above's choice (4) wins over copy position 1.
		{"two mixed rows over a blue row", {"rrrrbbbb", "rrrrbbbb", "bbbbbbbb"},
			{16, 0, 0, 7, 2, "rb", {0x60, 0x00}, {0x44, 0x40},
				{0x00, 0x00, 0x11, 0x11, 0x11, 0x11}}},
		{"red, mixed and blue rows", {"rrrrrrrr", "rrrrbbbb", "bbbbbbbb"},
			{16, 0, 0, 7, 2, "rb", {0xE0, 0x00}, {0x01, 0x41, 0x41, 0x00},
				{0x00, 0x00, 0x11, 0x11, 0x11, 0x11}}},
		{"one red row", {"rrrrrrrr"}, {16, 0, 0, 7, 0, "r", {0x80, 0x00}, {0x01, 0x00}, {0x00, 0x00}}},
		{"a row without repeats", {eightColours},
			{16, 0, 0, 31, 0, "rbgywcmo", {0x00, 0x00}, {},
				{0x00, 0x00, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66,
					0x66, 0x77, 0x77}}},
	};
	for (const Case& c : cases) {
		for (int8 mode : {0, 1}) {
			SCOPED_TRACE(testing::Message() << c.name << ", write mode " << int(mode));
			EXPECT_EQ(mag_file_of(picture(c.rows), mode), expected_file(c.expected));
		}
	}
	EXPECT_EQ(mag_file_of(picture({"rrrrrrrr", "rrrrbbbb"})).size(), 120u);
}

TEST(MAGWriter, OutputCallsInOrder)
{
	RecordingStream in(bitmap_stream(picture({"rrrrrrrr", "rrrrbbbb"}))), out;
	ASSERT_EQ(translate_to_mag(&in, &out), B_OK);
	using Call = RecordingStream::Call;
	const std::vector<std::pair<Call, uint64>> expected = {{Call::kWrite, 32},
		{Call::kWrite, 32}, {Call::kSetSize, 120}, {Call::kWrite, 48}, {Call::kWrite, 2},
		{Call::kWrite, 2}, {Call::kWrite, 4}};
	ASSERT_EQ(out.Calls().size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(out.Calls()[i].call, expected[i].first) << i;
		EXPECT_EQ(out.Calls()[i].size, expected[i].second) << i;
	}
	ASSERT_EQ(in.Calls().size(), 2u);
	EXPECT_EQ(in.Calls()[0].size, 32u);
	EXPECT_EQ(in.Calls()[1].size, 64u);

	// An empty flag B is still written, with a length of 0.
	RecordingStream in2(bitmap_stream(picture({"rrrrbbbbggggyyyy"}))), out2;
	ASSERT_EQ(translate_to_mag(&in2, &out2), B_OK);
	ASSERT_EQ(out2.Calls().size(), 7u);
	EXPECT_EQ(out2.Calls()[5].size, 0u);
}

TEST(MAGWriter, FlagALengthsAndPads)
{
	struct Case { int32 width; Bytes flagA; };
	// One red row: the first unit is literal and every other unit copies
	// its left neighbour (the padding columns too, as they get index 0),
	// so every flag byte differs from the zero row above.
	const Case cases[] = {{120, {0xFF, 0xFE}}, {128, {0xFF, 0xFF}},
		{130, {0xFF, 0xFF, 0x80, 0x00}}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.width);
		const Bytes file = mag_file_of(make_image(c.width, 1, kRed));
		const MAGHeader fields = mag_header_of(file);
		ASSERT_EQ(fields.flagBOffset - fields.flagAOffset, c.flagA.size());
		EXPECT_EQ(Bytes(file.begin() + kMAGPrologueSize + fields.flagAOffset,
			file.begin() + kMAGPrologueSize + fields.flagBOffset), c.flagA);
	}
}

TEST(MAGWriter, HeaderHoldsTheImagesOwnBounds)
{
	const MAGHeader fields = mag_header_of(mag_file_of(make_image(8, 2, kRed, 3, 5)));
	EXPECT_EQ(fields.xStart, 3);
	EXPECT_EQ(fields.xEnd, 10);
	EXPECT_EQ(fields.yStart, 5);
	EXPECT_EQ(fields.yEnd, 6);
	// Columns 0 to 15 are coded: two flag bytes a row, one flag A byte.
	EXPECT_EQ(fields.flagBOffset - fields.flagAOffset, 2u);

	const MAGHeader far = mag_header_of(mag_file_of(make_image(1, 1, kRed, 65535, 65535)));
	EXPECT_EQ(far.xStart, 65535);
	EXPECT_EQ(far.yEnd, 65535);
}

TEST(MAGWriter, TwoHundredFiftySixColourFile)
{
	BitmapImage image = make_image(17, 2, kBlack);
	for (int32 x = 0; x < 17; x++)
		image.at(x, 0) = image.at(x, 1) = Pixel{uint8(10 * x), uint8(x), uint8(200 - x), uint8(x)};
	const Bytes file = mag_file_of(image);
	const MAGHeader fields = mag_header_of(file);
	EXPECT_EQ(fields.screenMode, 0x80);
	EXPECT_EQ(fields.flagAOffset, 800u);
	// Coded columns 0 to 19: five flag bytes a row.
	EXPECT_EQ(fields.flagBOffset - fields.flagAOffset, 2u);
	ASSERT_GE(file.size(), 64u + 768u);
	for (int32 i = 0; i < 256; i++) {
		const Pixel p = i < 17 ? image.at(i, 0) : kBlack;
		const uint8* entry = file.data() + 64 + 3 * i;
		EXPECT_EQ(entry[0], p.green) << i;
		EXPECT_EQ(entry[1], p.red) << i;
		EXPECT_EQ(entry[2], p.blue) << i;
	}
	// Row 1 repeats row 0 unit for unit; row 0 is literal throughout.
	EXPECT_EQ(fields.pixelSize, 20u);
}

TEST(MAGWriter, PaddedRowsGiveThePackedFile)
{
	BitmapImage image = make_image(13, 5, kRed, 3, 1);
	for (int32 y = 0; y < 5; y++)
		for (int32 x = 0; x < 13; x++)
			image.at(x, y) = colour_of_letter("rbgy"[(x * y + x / 3) % 4]);
	const Bytes packed = mag_file_of(image);
	ASSERT_FALSE(packed.empty());
	for (uint32 rowBytes : {4 * 13 + 4u, 4 * 13 + 3u, 4 * 13 + 400u})
		for (bool lastRowPadded : {true, false}) {
			SCOPED_TRACE(testing::Message() << rowBytes << " " << lastRowPadded);
			EXPECT_EQ(mag_file_of(padded_stream(image, rowBytes, lastRowPadded)), packed);
		}

	// Data beyond the rows, up to the size of the work buffer, is no part
	// of the image.
	Bytes longer = bitmap_stream(image);
	longer.insert(longer.end(), 12, 0x5A);
	longer = with_header(longer, [](TranslatorBitmap* h) { h->dataSize += 12; });
	EXPECT_EQ(mag_file_of(longer), packed);
}

// A picture handed over as indices with its colour table is written as
// the same picture in 32-bit pixels is: the colours in order of first
// appearance, one entry for two that differ only in the byte without
// colour, the fixed palette beyond the file's colours, the coded area's
// padding left and right of the image, an index beyond the table as its
// entry 0. Without a table, indices are refused.
TEST(MAGWriter, IndexedPictureGivesTheSameFile)
{
	struct Case {
		const char* name;
		int32 width, height, left;
		uint32 entries;  // in the table; the picture uses each
		int8 mode;       // 0: 16 colours at most, 1: 256
		bool alphaTwins; // every other entry repeats the one before it, its fourth byte aside
		int stray = -1;  // an index beyond the table, which every fifth pixel takes
	};
	const Case cases[] = {{"16 colours", 21, 9, 0, 16, 0, false},
		{"one colour, placed right", 5, 3, 13, 1, 0, false},
		{"256 colours", 40, 11, 2, 256, 1, false},
		{"twins of one colour", 19, 7, 5, 32, 0, true},
		{"more than 16: the fixed palette", 17, 8, 3, 40, 0, false},
		{"more than the 256 the table holds", 64, 8, 1, 256, 0, false},
		{"indices beyond the table", 21, 9, 0, 12, 0, false, 200},
		{"one colour and indices beyond it", 5, 3, 13, 1, 0, false, 7},
		{"indices beyond the table once it is met", 5, 3, 13, 2, 0, false, 7}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint32> table(c.entries);
		for (uint32 i = 0; i < c.entries; i++) {
			const uint32 shade = c.alphaTwins ? i / 2 : i;
			const uint8 pixel[4] = {uint8(shade * 37), uint8(255 - shade * 11), uint8(shade * 5),
				uint8(c.alphaTwins ? i % 2 : 0)};
			std::memcpy(&table[i], pixel, 4);
		}
		BitmapImage image = make_image(c.width, c.height, kBlack, c.left, 1);
		Bytes indices(size_t(c.width) * size_t(c.height));
		for (size_t i = 0; i < indices.size(); i++) {
			// Every entry is met, late ones first.
			indices[i] = c.stray >= 0 && i % 5 == 3
				? uint8(c.stray)
				: uint8((c.entries - 1 - i * 7 % c.entries) % c.entries);
			uint8 bytes[4];
			std::memcpy(bytes, &table[indices[i] < c.entries ? indices[i] : 0], 4);
			image.pixels[i] = Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
		}
		const Bytes expected = mag_file_of(image, c.mode);
		ASSERT_FALSE(expected.empty());

		Bytes stream = bitmap_stream(image);
		TranslatorBitmap header = bitmap_header_from_bytes(stream.data());
		header.colors = B_CMAP8;
		header.rowBytes = uint32(c.width);
		header.dataSize = uint32(indices.size());
		stream.resize(kBitmapHeaderSize);
		bitmap_header_to_bytes(header, stream.data());
		stream.insert(stream.end(), indices.begin(), indices.end());
		WriteModeScope setting(c.mode);
		BMessage colours;
		colours.AddData(B_TRANSLATOR_EXT_COLOUR_TABLE, B_RAW_TYPE, table.data(), 4 * table.size());
		for (BMessage* message : {&colours, static_cast<BMessage*>(nullptr)}) {
			MemoryIO in(stream), out;
			translator_info info{};
			info.type = B_TRANSLATOR_BITMAP;
			const status_t status = Translate(&in, &info, message, four_cc("MAG "), &out);
			EXPECT_EQ(status, message ? B_OK : B_NO_TRANSLATOR);
			if (message) {
				EXPECT_EQ(out.Contents(), expected);
			}
		}
	}
}

TEST(MAGWriter, FractionalBoundsAreTruncated)
{
	// Bounds 2.5 to 9.75 are the columns 2 to 9: eight pixels a row, as
	// the header's rowBytes says, none of them dropped or shifted.
	BitmapImage image = picture({"rrbbggyy", "yyggbbrr"}, 2, 3);
	const Bytes whole = mag_file_of(image);
	ASSERT_FALSE(whole.empty());
	const Bytes fractional = with_header(bitmap_stream(image), [](TranslatorBitmap* h) {
		h->bounds = BRect(2.5f, 3.25f, 9.75f, 4.5f);
	});
	EXPECT_EQ(mag_file_of(fractional), whole);
}

TEST(MAGWriter, RefusesBeforeAllocatingOrWriting)
{
	struct Case { const char* name; Reason reason; void (*change)(TranslatorBitmap*); };
	const Case cases[] = {
		{"colour space", Reason::kNotRGB32,
			[](TranslatorBitmap* h) { h->colors = color_space(4); }},
		{"left not a number", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.left = std::nanf(""); }},
		{"right infinite", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.right = INFINITY; }},
		{"bottom infinite", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.bottom = -INFINITY; }},
		{"left negative", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.left = -1; }},
		{"top negative", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.top = -0.5f; }},
		{"right beyond 65535", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.right = 65536; }},
		{"bottom beyond 65535", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.bottom = 70000.25f; }},
		{"left after right", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.left = 8; }},
		{"top after bottom", Reason::kUnplaceableBounds,
			[](TranslatorBitmap* h) { h->bounds.top = 4; }},
		{"rows shorter than their pixels", Reason::kRowsShorterThanPixels,
			[](TranslatorBitmap* h) { h->rowBytes -= 4; }},
		{"data one byte short", Reason::kDataShorterThanRows,
			[](TranslatorBitmap* h) { h->dataSize -= 1; }},
		{"no data", Reason::kDataShorterThanRows, [](TranslatorBitmap* h) { h->dataSize = 0; }},
		{"data beyond the work buffer", Reason::kDataBeyondWorkBuffer,
			[](TranslatorBitmap* h) { h->dataSize = 4 * 8 * 4 + 1; }},
		{"rows beyond any stream", Reason::kDataShorterThanRows,
			[](TranslatorBitmap* h) { h->rowBytes = 0xFFFFFFF0u; }},
	};
	// 6 x 4 pixels at columns 1 to 6 and rows 0 to 3: 8 coded columns.
	const Bytes stream = bitmap_stream(make_image(6, 4, kRed, 1, 0));
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingStream in(with_header(stream, c.change)), out;
		EXPECT_EQ(translate_to_mag(&in, &out), B_NO_TRANSLATOR);
		EXPECT_EQ(write_with_codec(with_header(stream, c.change)), refused(c.reason));
		EXPECT_EQ(in.CountDataCalls(), 1u);
		EXPECT_EQ(out.CountDataCalls(), 0u);
	}
	// The writer relies on the dispatch for the type: any magic passes.
	RecordingStream other(with_header(stream, [](TranslatorBitmap* h) { h->magic = 0; })), out0;
	EXPECT_EQ(translate_to_mag(&other, &out0), B_OK);
	// The largest data the work buffer holds is accepted.
	RecordingStream in(with_header(stream, [](TranslatorBitmap* h) { h->dataSize = 128; })), out;
	in.Stream().Contents().resize(32 + 128);
	EXPECT_EQ(translate_to_mag(&in, &out), B_OK);
}

TEST(MAGWriter, InputFailures)
{
	const Bytes stream = bitmap_stream(make_image(6, 4, kRed));
	struct Case {
		const char* name;
		size_t call;
		RecordingStream::Failure failure;
		status_t expected;
	};
	using F = RecordingStream::Failure;
	const Case cases[] = {{"header error", 0, F::kError, B_IO_ERROR},
		{"header short", 0, F::kShortCount, B_NO_TRANSLATOR},
		{"pixels error", 1, F::kError, B_PERMISSION_DENIED},
		{"pixels short", 1, F::kShortCount, B_NO_TRANSLATOR}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingStream in(stream), out;
		in.FailCall(c.call, c.failure, c.expected);
		EXPECT_EQ(translate_to_mag(&in, &out), c.expected);
		EXPECT_EQ(out.CountDataCalls(), 0u);
	}
	RecordingStream shortStream(Bytes(stream.begin(), stream.begin() + 20)), out;
	EXPECT_EQ(translate_to_mag(&shortStream, &out), B_NO_TRANSLATOR);
}

TEST(MAGWriter, OutputFailuresEndAtOnce)
{
	const Bytes stream = bitmap_stream(picture({"rrrrrrrr", "rrrrbbbb"}));
	using F = RecordingStream::Failure;
	// Prologue, header, size, colour table, flag A, flag B, pixel data.
	for (size_t call = 0; call < 7; call++) {
		for (F failure : {F::kError, F::kShortCount}) {
			SCOPED_TRACE(testing::Message() << "call " << call << " short " << (failure == F::kShortCount));
			RecordingStream in(stream), out;
			out.FailCall(call, failure, B_PERMISSION_DENIED);
			const status_t expected = failure == F::kError || call == 2 ? B_PERMISSION_DENIED
				: B_NO_TRANSLATOR;
			EXPECT_EQ(translate_to_mag(&in, &out), expected);
			EXPECT_EQ(out.CountDataCalls(), call + 1);
		}
	}
}

TEST(MAGWriter, RecordFromTheHostInThePrologue)
{
	const Bytes stream = bitmap_stream(picture({"rrrrrrrr", "rrrrbbbb"}));
	const Bytes plain = mag_file_of(stream);
	const Bytes plainBody(plain.begin() + kMAGPrologueSize, plain.end());
	struct Case {
		const char* name;
		PictureRecord record;
		std::string machineName, userName, comment;  // the prologue's fields as written
		bool lines200;
	};
	auto shaped = [](uint32 width, uint32 height) {
		PictureRecord r;
		r.pixelWidth = width;
		r.pixelHeight = height;
		return r;
	};
	auto texts = [](const char* author, const char* comment, const char* machine = "") {
		PictureRecord r;
		r.author = author;
		r.comment = comment;
		r.machine = machine;
		return r;
	};
	const Case cases[] = {
		{"none", PictureRecord{}, "BeOS", "Halvorengraphe v002", "", false},
		{"ASCII", texts("yjin", "mps.exe $Revision: 0.19 $", "MPS"), "MPS ", "yjin" + std::string(15, ' '),
			"mps.exe $Revision: 0.19 $", false},
		// 謎 and ① in Shift-JIS (the second of the PC-98's extra rows).
		{"Shift-JIS", texts("\xE8\xAC\x8E", "\xE2\x91\xA0", "98sa"), "98sa", "\x93\xE4" + std::string(17, ' '),
			"\x87\x40", false},
		{"characters Shift-JIS lacks, and the comment's end",
			texts("caf\xC3\xA9", "a\x1A\xF0\x9F\x98\x80\xFF", "Canon EOS"), "BeOS",
			"caf?" + std::string(15, ' '),
			"a???", false},
		// A two-byte character that would end past the field is left out.
		{"user name longer than its field", texts("abcdefghijklmnopqr\xE8\xAC\x8E", ""), "BeOS",
			"abcdefghijklmnopqr ", "", false},
		{"pixels twice as tall as wide", shaped(1, 2), "BeOS", "Halvorengraphe v002", "", true},
		{"the same shape in larger numbers", shaped(3, 6), "BeOS", "Halvorengraphe v002", "", true},
		// The message's fields are signed: -1 and -2 hold no shape.
		{"a shape out of range", shaped(uint32(-1), uint32(-2)), "BeOS", "Halvorengraphe v002", "",
			false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BMessage message;
		add_picture_record(c.record, &message);
		MemoryIO in(stream), out;
		translator_info info{};
		info.type = B_TRANSLATOR_BITMAP;
		ASSERT_EQ(Translate(&in, &info, &message, four_cc("MAG "), &out), B_OK);
		const Bytes file = out.Contents();
		const std::string prologue = std::string(kMAGSignature) + c.machineName + c.userName
			+ c.comment + "\x1A";
		ASSERT_GT(file.size(), prologue.size());
		EXPECT_EQ(std::string(file.begin(), file.begin() + std::ptrdiff_t(prologue.size())), prologue);
		Bytes body(file.begin() + std::ptrdiff_t(prologue.size()), file.end());
		EXPECT_EQ(body[kMAGScreenModeField] & kScreenMode200Lines, c.lines200 ? 1 : 0);
		body[kMAGScreenModeField] &= uint8(~kScreenMode200Lines);
		EXPECT_EQ(body, plainBody);
	}
}
