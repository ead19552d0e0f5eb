// The MAG branch of the decoder entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "addon/exports.h"
#include "codecs/mag_format.h"
#include "kits/support/byte_order.h"
#include "kits/translation/picture_record.h"
#include "support/codec_run.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"
#include "support/recording_stream.h"
#include "support/translation_fixture.h"
#include "support/type_codes.h"

namespace {

DecodedBitmap decode(const std::vector<uint8>& file, uint32 reported = kMAG)
{
	return decode_to_bitmap(file, reported);
}

// A translation on recording streams, for the calls it makes.
struct Recorded {
	status_t status;
	RecordingStream in, out;
};

void run_recorded(Recorded* run, uint32 reported = kMAG)
{
	run->status = translate_stream(&run->in, reported, &run->out);
}

}  // namespace

TEST(MAGReader, FormatExample)
{
	// 8 x 2 pixels at 16 colours, the second row a copy of the first.
	IndexImage image = make_index_image(8, 2, 16);
	const uint8 row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	for (int32 y = 0; y < 2; y++)
		std::memcpy(&image.at(0, y), row, 8);
	MAGLayoutOffsets offsets;
	const std::vector<uint8> file = encode_mag(image, {}, &offsets);
	EXPECT_EQ(offsets.header, 32u);
	EXPECT_EQ(offsets.flagAOffset, 80u);
	EXPECT_EQ(offsets.flagBOffset, 82u);
	EXPECT_EQ(offsets.flagBSize, 2u);
	EXPECT_EQ(offsets.pixelOffset, 84u);
	EXPECT_EQ(offsets.pixelSize, 4u);
	const std::vector<uint8> areas(file.begin() + offsets.header + offsets.flagAOffset, file.end());
	EXPECT_EQ(areas, (std::vector<uint8>{0x40, 0x00, 0x44, 0x00, 0x12, 0x34, 0x56, 0x78}));

	DecodedBitmap decoded = decode(file);
	expect_bitmap(decoded, expected_bitmap(image, 0, 0));
	EXPECT_EQ(decoded.header.rowBytes, 32u);
	EXPECT_EQ(decoded.header.dataSize, 64u);

	// The output is sized for the whole stream before anything is written
	// to it, and each row is one write of rowBytes.
	Recorded run{B_OK, RecordingStream(file), RecordingStream()};
	run_recorded(&run);
	ASSERT_EQ(run.status, B_OK);
	const auto& calls = run.out.Calls();
	ASSERT_EQ(calls.size(), 4u);
	EXPECT_EQ(calls[0].call, RecordingStream::Call::kSetSize);
	EXPECT_EQ(calls[0].size, 32u + 64u);
	EXPECT_EQ(calls[1].size, 32u);
	EXPECT_EQ(calls[2].size, 32u);
	EXPECT_EQ(calls[3].size, 32u);
}

TEST(MAGReader, ImagesOfEveryShapeRoundTrip)
{
	ReadModeScope scope(0);
	struct Case { int32 width, height; uint16 xStart, yStart; };
	const Case cases[] = {
		{640, 400, 0, 0},
		{8, 10, 3, 0},       // columns 3 to 10: coded 0 to 15 (16 colours), 0 to 11 (256)
		{1, 5, 0, 0},        // one column: coded over 8 (16 colours) or 4 (256)
		{1, 1, 7, 3},
		{37, 33, 81, 7},     // a start column at no boundary, more than 16 rows
		{384, 100, 80, 20},
	};
	for (const Case& c : cases) {
		for (bool colours256 : {false, true}) {
			SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.xStart
				<< "," << c.yStart << (colours256 ? " 256" : " 16"));
			const IndexImage image = patterned_index_image(c.width, c.height,
				colours256 ? 256 : 16, uint32(c.width + c.height));
			MAGOptions options;
			options.colours256 = colours256;
			options.xStart = c.xStart;
			options.yStart = c.yStart;
			DecodedBitmap decoded = decode(encode_mag(image, options));
			expect_bitmap(decoded, expected_bitmap(image, c.xStart, c.yStart));
			EXPECT_EQ(decoded.header.bounds.left, c.xStart);
			EXPECT_EQ(decoded.header.bounds.right, c.xStart + c.width - 1);
		}
	}
}

TEST(MAGReader, EveryWayOfCodingUnitsDecodesAlike)
{
	// Copies that reach back across row ends take the indices from the end
	// of an earlier row, as the plane lies in one run; literal-only files,
	// files whose areas lie apart and files whose flagBSize is wrong decode
	// the same: flag B runs from its offset up to the pixel data's.
	auto with = [](auto set) { MAGOptions options; set(options); return options; };
	for (bool colours256 : {false, true}) {
		const IndexImage image = patterned_index_image(24, 20, colours256 ? 256 : 16, 5);
		MAGLayoutOffsets at;
		encode_mag(image, with([&](MAGOptions& o) { o.colours256 = colours256; }), &at);
		ASSERT_GT(at.flagBSize, 2u);
		struct Case { const char* name; MAGOptions options; };
		const Case cases[] = {
			{"copies across rows", with([](MAGOptions& o) { o.copiesAcrossRows = true; })},
			{"literals only", with([](MAGOptions& o) { o.literalsOnly = true; })},
			{"gaps before every area", with([](MAGOptions& o) {
				o.gapBeforeFlagA = 7;
				o.gapBeforeFlagB = 5000;
				o.gapBeforePixels = 3;
			})},
			{"flagBSize 0", with([](MAGOptions& o) { o.storedFlagBSize = 0; })},
			{"flagBSize 2 too small", with([&](MAGOptions& o) { o.storedFlagBSize = at.flagBSize - 2; })},
			{"flagBSize 0 before a gap", with([](MAGOptions& o) {
				o.storedFlagBSize = 0;
				o.gapBeforePixels = 300;
			})},
			{"flagBSize too small before a gap", with([&](MAGOptions& o) {
				o.storedFlagBSize = at.flagBSize - 2;
				o.gapBeforePixels = 3;
			})},
			{"flagBSize too large", with([](MAGOptions& o) { o.storedFlagBSize = 1u << 30; })},
		};
		const BitmapImage expected = expected_bitmap(image, 0, 0);
		for (const Case& c : cases) {
			SCOPED_TRACE(testing::Message() << c.name << (colours256 ? " at 256" : " at 16"));
			MAGOptions options = c.options;
			options.colours256 = colours256;
			expect_bitmap(decode(encode_mag(image, options)), expected);
		}
	}
}

TEST(MAGReader, CopyPositionsLeftOfTheRowStart)
{
	// 16 colours, 8 pixels a row: two units. The first unit of a row copies
	// with flag 1 the last unit of the row above, with flag 5 the last unit
	// of the row two above.
	IndexImage image = make_index_image(8, 3, 16);
	const uint8 rows[3][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 9, 9, 9, 9},
		{5, 6, 7, 8, 1, 1, 1, 1}};
	for (int32 y = 0; y < 3; y++)
		std::memcpy(&image.at(0, y), rows[y], 8);
	MAGOptions options;
	options.unitFlags = {0, 0, 1, 0, 5, 0};
	MAGLayoutOffsets offsets;
	std::vector<uint8> file = encode_mag(image, options, &offsets);
	EXPECT_EQ(offsets.pixelSize, 2u * 4u);
	expect_bitmap(decode(file), expected_bitmap(image, 0, 0));
}

TEST(MAGReader, SetFlagABitWithZeroDeltaKeepsTheFlags)
{
	IndexImage image = patterned_index_image(16, 4, 16, 3);
	MAGLayoutOffsets offsets;
	MAGOptions options;
	options.literalsOnly = true;
	std::vector<uint8> file = encode_mag(image, options, &offsets);
	// All flags 0: flag A is zero. Setting every bit with deltas of 0
	// changes nothing.
	const size_t flagA = offsets.header + offsets.flagAOffset;
	ASSERT_EQ(offsets.flagBSize, 0u);
	file[flagA] = 0xFF;
	std::vector<uint8> deltas(8, 0);
	file.insert(file.begin() + long(offsets.header + offsets.flagBOffset), deltas.begin(),
		deltas.end());
	store_le32(file.data() + offsets.header + kMAGFlagBSizeField, 8);
	store_le32(file.data() + offsets.header + kMAGPixelOffsetField, offsets.pixelOffset + 8);
	expect_bitmap(decode(file), expected_bitmap(image, 0, 0));
}

TEST(MAGReader, CommentsOfAnyLength)
{
	const IndexImage image = patterned_index_image(16, 4, 16, 8);
	struct Case { std::string comment, userName; size_t byteReads; };
	const Case cases[] = {
		{"", "suite", 0},
		{"x", "suite", 1},
		{std::string(5000, 'c'), "suite", 5000},
		{"made on a machine", std::string("us\x1A" "er"), 17},  // 0x1A in userName: not the end
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.comment.size());
		MAGOptions options;
		options.comment = c.comment;
		options.userName = c.userName;
		Recorded run{B_OK, RecordingStream(encode_mag(image, options)), RecordingStream()};
		run_recorded(&run);
		ASSERT_EQ(run.status, B_OK);
		size_t oneByteReads = 0;
		for (const auto& call : run.in.Calls())
			oneByteReads += call.call == RecordingStream::Call::kRead && call.size == 1;
		EXPECT_EQ(oneByteReads, c.byteReads);
		TranslatorBitmap header;
		BitmapImage decoded;
		ASSERT_TRUE(parse_bitmap_stream(run.out.Contents(), &header, &decoded));
		EXPECT_TRUE(decoded.pixels == expected_bitmap(image, 0, 0).pixels);
	}
}

TEST(MAGReader, TwoHundredLineImagesUnderBothSettings)
{
	struct Case { int8 mode; bool flag; bool doubled; uint16 yStart; };
	const Case cases[] = {
		{1, true, true, 10}, {0, true, false, 10}, {1, false, false, 10},
		// Doubled as 16-bit values, row 40000 would wrap to 14464.
		{1, true, true, 40000},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "rmode " << int(c.mode) << " flag " << c.flag
			<< " from row " << c.yStart);
		ReadModeScope scope(c.mode);
		const IndexImage image = patterned_index_image(12, 2, 256, 4);
		MAGOptions options;
		options.colours256 = true;
		options.yStart = c.yStart;
		options.lines200 = c.flag;
		DecodedBitmap decoded = decode(encode_mag(image, options));
		expect_bitmap(decoded, expected_bitmap(image, 0, c.yStart, c.doubled));
		const uint32 rows = c.doubled ? 4 : 2;
		EXPECT_EQ(decoded.header.bounds.top, c.doubled ? 2 * c.yStart : c.yStart);
		EXPECT_EQ(decoded.header.bounds.bottom, float(decoded.header.bounds.top + rows - 1));
		EXPECT_EQ(decoded.header.dataSize, 48u * rows);
	}
}

TEST(MAGReader, MalformedFilesAreRefused)
{
	ReadModeScope scope(1);
	const IndexImage image = patterned_index_image(40, 24, 16, 6);
	MAGLayoutOffsets at;
	const std::vector<uint8> good = encode_mag(image, {}, &at);
	const size_t header = at.header;
	auto patched16 = [&](size_t field, uint16 value) {
		std::vector<uint8> file = good;
		store_le16(file.data() + header + field, value);
		return file;
	};
	auto patched32 = [&](size_t field, uint32 value) {
		std::vector<uint8> file = good;
		store_le32(file.data() + header + field, value);
		return file;
	};
	auto tall = [&](uint16 xEnd, uint16 yEnd) {
		std::vector<uint8> file = patched16(kMAGXEndField, xEnd);
		store_le16(file.data() + header + kMAGYEndField, yEnd);
		return file;
	};
	MAGOptions aboveFirstRow;
	aboveFirstRow.unitFlags.assign(size_t(at.codedWidth / 4) * 24, 0);
	aboveFirstRow.unitFlags[3] = 4;  // one row up, from the first row
	const std::vector<uint8> copyAbove = encode_mag(image, aboveFirstRow);
	MAGOptions withComment;
	withComment.comment = "a comment of 20 bytes";
	const std::vector<uint8> commented = encode_mag(image, withComment);

	struct Case { const char* name; std::vector<uint8> file; bool headerWritten; Reason reason; };
	const Case cases[] = {
		// Refused from the header alone: nothing reaches the output.
		{"columns reversed", patched16(kMAGXStartField, 41), false, Reason::kReversedBounds},
		{"rows reversed", patched16(kMAGYStartField, 25), false, Reason::kReversedBounds},
		{"flag A inside the colour table", patched32(kMAGFlagAOffsetField, at.flagAOffset - 1), false,
			Reason::kFlagAInColourTable},
		{"flag A too short for its rows", patched32(kMAGFlagBOffsetField, at.flagAOffset + 14), false,
			Reason::kFlagATooShort},
		{"flag B before flag A", patched32(kMAGFlagBOffsetField, at.flagAOffset - 2), false,
			Reason::kFlagBBeforeFlagA},
		{"pixel data before flag B", patched32(kMAGPixelOffsetField, at.flagBOffset - 1), false,
			Reason::kPixelDataBeforeFlagB},
		{"areas beyond 2N", patched32(kMAGPixelSizeField, 40 * 24 * 2), false, Reason::kAreasBeyondWorkBuffer},
		{"work buffer past 32 bits", tall(65535, 65535), false, Reason::kImageTooLarge},
		{"file ends in the signature block", std::vector<uint8>(good.begin(), good.begin() + 31),
			false, Reason::kEndsInSignature},
		{"file ends in the comment", std::vector<uint8>(commented.begin(), commented.begin() + 36),
			false, Reason::kEndsInComment},
		{"file ends in the header", std::vector<uint8>(good.begin(), good.begin() + 60), false,
			Reason::kEndsInHeader},
		// Found while decoding: the output keeps its size and header.
		{"flag B runs out before the pixel data",
			patched32(kMAGPixelOffsetField, at.flagBOffset + at.flagBSize - 2), true, Reason::kFlagBRunsOut},
		{"pixel data runs out", patched32(kMAGPixelSizeField, at.pixelSize - 2), true, Reason::kPixelDataRunOut},
		{"copy from above the first row", copyAbove, true, Reason::kCopyAboveFirstRow},
		{"file ends in the areas", std::vector<uint8>(good.begin(), good.end() - 1), true,
			Reason::kEndsInImageData},
		{"file ends in the colour table", std::vector<uint8>(good.begin(), good.begin() + 70), true,
			Reason::kEndsInColourTable},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Recorded run{B_OK, RecordingStream(c.file), RecordingStream()};
		run_recorded(&run);
		EXPECT_EQ(run.status, B_NO_TRANSLATOR);
		EXPECT_EQ(read_with_codec(c.file), refused(c.reason));
		if (c.headerWritten) {
			EXPECT_EQ(run.out.Contents().size(), 32u);
			EXPECT_EQ(run.out.Size(), off_t(32 + 40 * 24 * 4));
		} else {
			EXPECT_TRUE(run.out.Calls().empty());
		}
	}
}

// A picture whose last rows are flat, so that the flag deltas of its
// last flag A bits are 0: the bits a writer that drops flag A's last
// partial byte leaves out.
IndexImage flat_bottomed_image(int32 width, int32 height, size_t colours)
{
	constexpr int32 kFlatRows = 10;  // two to settle the flags, eight unchanged
	IndexImage image = patterned_index_image(width, height, colours, uint32(width * 31 + height));
	for (int32 y = std::max(0, height - kFlatRows); y < height; y++)
		for (int32 x = 0; x < width; x++)
			image.at(x, y) = 1;
	return image;
}

TEST(MAGReader, FlagAShortOfItsLastPartialByte)
{
	ReadModeScope scope(0);
	struct Size { int32 width, height; bool colours256; bool literalsOnly = false; };
	// One row of one flag byte, all literals: its single flag A bit is 0,
	// and the whole bytes of the bits are none.
	std::vector<Size> sizes = {{200, 151, false}, {636, 401, true}, {8, 1, false, true},
		{4, 1, true, true}};
	for (bool colours256 : {false, true})
		for (int32 width = 1; width <= 20; width++)
			for (int32 height = 11; height <= 18; height++)
				sizes.push_back({width, height, colours256});
	std::set<uint64> shortfalls[2];
	for (const Size& size : sizes) {
		SCOPED_TRACE(testing::Message() << size.width << "x" << size.height
			<< (size.colours256 ? " at 256" : " at 16"));
		const size_t colours = size.colours256 ? 256 : 16;
		const IndexImage image = flat_bottomed_image(size.width, size.height, colours);
		MAGOptions options;
		options.colours256 = size.colours256;
		options.literalsOnly = size.literalsOnly;
		MAGLayoutOffsets at;
		encode_mag(image, options, &at);
		const uint64 bits = uint64(at.codedWidth) * uint64(size.height) / (size.colours256 ? 4 : 8);
		const size_t wholeBytes = size_t(bits / 8);

		// The whole bytes of the bits and no more, without the zero byte
		// that makes them even: read as if the missing bits were there; a
		// byte less is refused.
		if (bits % 8 != 0)
			shortfalls[size.colours256].insert(bits % 8);
		options.flagABytes = wholeBytes;
		expect_bitmap(decode(encode_mag(image, options)), expected_bitmap(image, 0, 0));
		if (wholeBytes > 0) {
			options.flagABytes = wholeBytes - 1;
			const std::vector<uint8> shorter = encode_mag(image, options);
			EXPECT_EQ(read_with_codec(shorter), refused(Reason::kFlagATooShort));
			Recorded run{B_OK, RecordingStream(shorter), RecordingStream()};
			run_recorded(&run);
			EXPECT_EQ(run.status, B_NO_TRANSLATOR);
			EXPECT_TRUE(run.out.Calls().empty());
		}
	}
	const std::set<uint64> everyShortfall = {1, 2, 3, 4, 5, 6, 7};
	EXPECT_EQ(shortfalls[0], everyShortfall);
	EXPECT_EQ(shortfalls[1], everyShortfall);
}

TEST(MAGReader, DamageNearTheEndOfATallPictureWritesNoRow)
{
	// Rows are written while later ones are still being decoded; a file
	// found damaged at its end still gets no more than the header.
	ReadModeScope scope(1);
	for (uint32 colours : {16u, 256u}) {
		SCOPED_TRACE(colours);
		const IndexImage image = patterned_index_image(32, 300, colours, 6);
		MAGOptions options;
		options.colours256 = colours == 256;
		MAGLayoutOffsets at;
		const std::vector<uint8> good = encode_mag(image, options, &at);
		auto patched32 = [&](size_t field, uint32 value) {
			std::vector<uint8> file = good;
			store_le32(file.data() + at.header + field, value);
			return file;
		};
		const struct { const char* name; std::vector<uint8> file; Reason reason; } cases[] = {
			{"pixel data", patched32(kMAGPixelSizeField, at.pixelSize - 2), Reason::kPixelDataRunOut},
			{"flag B", patched32(kMAGPixelOffsetField, at.flagBOffset + at.flagBSize - 2),
				Reason::kFlagBRunsOut},
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			Recorded run{B_OK, RecordingStream(c.file), RecordingStream()};
			run_recorded(&run);
			EXPECT_EQ(run.status, B_NO_TRANSLATOR);
			EXPECT_EQ(read_with_codec(c.file), refused(c.reason));
			EXPECT_EQ(run.out.Contents().size(), 32u);
		}
		Recorded clean{B_OK, RecordingStream(good), RecordingStream()};
		run_recorded(&clean);
		ASSERT_EQ(clean.status, B_OK);
		EXPECT_EQ(clean.out.Contents(), bitmap_stream(expected_bitmap(image, 0, 0)));
	}
}

TEST(MAGReader, StreamErrorsPassUnchanged)
{
	const std::vector<uint8> file = encode_mag(patterned_index_image(16, 4, 16, 1));
	// Reads: signature block, header, colour table, and the three areas,
	// which adjoin, in one.
	for (size_t read : {0u, 1u, 2u, 3u}) {
		SCOPED_TRACE(read);
		Recorded run{B_OK, RecordingStream(file), RecordingStream()};
		run.in.FailCall(read, RecordingStream::Failure::kError, B_PERMISSION_DENIED);
		run_recorded(&run, kMAKI);
		EXPECT_EQ(run.status, B_PERMISSION_DENIED);
		EXPECT_EQ(run.in.CountCalls(RecordingStream::Call::kRead), read + 1);
	}
	Recorded run{B_OK, RecordingStream(file), RecordingStream()};
	run.out.FailCall(0, RecordingStream::Failure::kError, B_NOT_ALLOWED);  // SetSize
	run_recorded(&run);
	EXPECT_EQ(run.status, B_NOT_ALLOWED);
	EXPECT_TRUE(run.out.Contents().empty());
}

TEST(MAGReader, TellsTheRecordToAHostThatAsks)
{
	const IndexImage image = patterned_index_image(16, 4, 16, 3);
	MAGOptions plain;
	plain.userName = "\x93\xE4";  // 謎 in Shift-JIS
	plain.comment = "mps.exe $Revision: 0.19 $";
	MAGOptions tall = plain;
	tall.lines200 = true;
	MAGOptions bare;
	bare.userName = "";
	bare.machineName = "";
	const std::vector<uint8> damaged = [&] {
		std::vector<uint8> file = encode_mag(image, plain);
		file.resize(file.size() - 2);
		return file;
	}();
	struct Case {
		const char* name;
		std::vector<uint8> file;
		int8 readMode;
		PictureRecord told;
	};
	auto record = [](const char* author, const char* comment, uint32 pixelHeight,
					  const char* machine = "TEST") {
		PictureRecord r;
		r.machine = machine;
		r.author = author;
		r.comment = comment;
		r.pixelHeight = pixelHeight;
		return r;
	};
	const Case cases[] = {
		{"texts in UTF-8", encode_mag(image, plain), 1,
			record("\xE8\xAC\x8E", "mps.exe $Revision: 0.19 $", 1)},
		// Pixels are twice as tall as wide only while rows stay as stored.
		{"200 lines, rows doubled", encode_mag(image, tall), 1,
			record("\xE8\xAC\x8E", "mps.exe $Revision: 0.19 $", 1)},
		{"200 lines, rows as stored", encode_mag(image, tall), 0,
			record("\xE8\xAC\x8E", "mps.exe $Revision: 0.19 $", 2)},
		{"nothing recorded", encode_mag(image, bare), 1, PictureRecord{}},
		{"as far as a damaged file was read", damaged, 1,
			record("\xE8\xAC\x8E", "mps.exe $Revision: 0.19 $", 1)},
		{"a MAKI file's user name", encode_maki(patterned_index_image(32, 4, 16, 3)), 1,
			record("file by the suite", "", 1, "test")},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ReadModeScope scope(c.readMode);
		MemoryIO in(c.file), out;
		translator_info info{};
		info.type = kMAG;
		BMessage message;
		Translate(&in, &info, &message, B_TRANSLATOR_BITMAP, &out);
		const PictureRecord told = picture_record_from_message(&message);
		EXPECT_EQ(told.machine, c.told.machine);
		EXPECT_EQ(told.author, c.told.author);
		EXPECT_EQ(told.comment, c.told.comment);
		EXPECT_EQ(told.pixelHeight, c.told.pixelHeight);
		EXPECT_EQ(told.pixelWidth, 1u);
	}
}
