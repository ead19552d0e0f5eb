// Identification of bitmap streams, MAKI and MAG files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "addon/exports.h"
#include "codecs/mag_format.h"
#include "codecs/maki_format.h"
#include "kits/support/byte_order.h"
#include "kits/translation/picture_record.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"

namespace {

// Identify is run here on small files built in memory, and its answer is checked together with how
// it got there: the number of reads, the final stream position and what it left in the caller's
// structures. The helpers build file heads, and identify() runs one call over a recording stream
// with the info filled with a marker byte, so that untouched() can prove a refusal wrote nothing.
// Later tests use the encoders for complete files and pass a message, to check what is told to a
// host that asks for the stored record. The exported names and format tables are checked as well.
std::vector<uint8> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Fills up with zero bytes to the given size. A size below that of the head would cut it instead.
std::vector<uint8> padded(std::vector<uint8> head, size_t size)
{
	head.resize(size, 0);
	return head;
}

// A MAG prologue with the given comment, then a 32-byte header.
std::vector<uint8> mag_head(const std::string& comment, uint8 screenMode)
{
	// The signature's 8 bytes and the 23 of machine and user make 31, so the comment starts at
	// offset 31, the last byte of a first 32-byte read. With an empty comment the terminator
	// stands there and the whole head is 64 bytes.
	std::vector<uint8> file = bytes_of("MAKI02  ");
	std::string machineAndUser = "TEST" + std::string(19, ' ');
	file.insert(file.end(), machineAndUser.begin(), machineAndUser.end());
	file.insert(file.end(), comment.begin(), comment.end());
	file.push_back(0x1A);
	std::vector<uint8> header(32, 0);
	header[kMAGScreenModeField] = screenMode;
	file.insert(file.end(), header.begin(), header.end());
	return file;
}

std::vector<uint8> bitmap_head(uint32 colors)
{
	std::vector<uint8> head(32, 0);
	// Copies four characters without the closing NUL. The colors field is stored big-endian, and
	// everything else stays zero.
	std::memcpy(head.data(), "bits", 4);
	store_be32(head.data() + kBitmapColorsField, colors);
	return head;
}

// Besides the answer, keeps what the stream saw: how many reads were made and where the last one
// left the position.
struct IdentifyResult {
	status_t status;
	translator_info info;
	size_t reads;
	off_t position;
};

IdentifyResult identify(std::vector<uint8> data, uint32 outType = 0)
{
	RecordingStream stream(std::move(data));
	translator_info info;
	// The marker has to be in place before the call, since untouched() looks for exactly this
	// byte.
	std::memset(&info, 0xEE, sizeof info);
	status_t status = Identify(&stream, nullptr, nullptr, &info, outType);
	return {status, info, stream.CountCalls(RecordingStream::Call::kRead), stream.Stream().Position()};
}

// Compares raw bytes rather than fields, so that a write to any part of the structure shows, even
// one that stores a zero.
bool untouched(const translator_info& info)
{
	const uint8* bytes = reinterpret_cast<const uint8*>(&info);
	for (size_t i = 0; i < sizeof info; i++) {
		if (bytes[i] != 0xEE)
			return false;
	}
	return true;
}

}  // namespace

TEST(AddonIdentity, DataObjects)
{
	EXPECT_STREQ(translatorName, "Halvorengraphe");
	EXPECT_STREQ(translatorInfo, "MAKI file format translator ver.0.02     1999.4.11");
	EXPECT_EQ(translatorVersion, 0);

	struct Row { uint32 type; const char* mime; const char* name; };
	const Row inputs[] = {{kBits, "image/x-be-bitmap", "Be Bitmap Format"},
		{kMAKI, "image/maki", "MAKI bitmap format"}, {kMAG, "image/mag", "MAG bitmap format"}};
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(inputFormats[i].type, inputs[i].type);
		EXPECT_EQ(inputFormats[i].group, kBits);
		// 0.5 has an exact binary form, so an exact comparison of floats is sound here and in the
		// tests below.
		EXPECT_EQ(inputFormats[i].quality, 0.5f);
		EXPECT_EQ(inputFormats[i].capability, 0.5f);
		EXPECT_STREQ(inputFormats[i].MIME, inputs[i].mime);
		EXPECT_STREQ(inputFormats[i].name, inputs[i].name);
	}
	// An entry of type 0 closes the table, after three inputs here and after two outputs below.
	// MAKI is not among the outputs, which is why the refusals below include it as an output type.
	EXPECT_EQ(inputFormats[3].type, 0u);
	EXPECT_EQ(inputFormats[3].group, 0u);
	EXPECT_STREQ(inputFormats[3].MIME, "");
	EXPECT_EQ(outputFormats[0].type, kBits);
	EXPECT_EQ(outputFormats[1].type, kMAG);
	EXPECT_STREQ(outputFormats[1].MIME, "image/mag");
	EXPECT_EQ(outputFormats[2].type, 0u);
}

TEST(Identify, RecognisedFormats)
{
	struct Case {
		const char* what;
		std::vector<uint8> data;
		uint32 type;
		const char* mime;
		const char* name;
		// Counts the first block of 32 bytes, each later byte up to the terminator, and the
		// header. For the comment "hello" the h is already in the block, so 4 letters, the
		// terminator and the header follow: 1 + 4 + 1 + 1 = 7.
		size_t reads;
	};
	const Case cases[] = {
		{"bitmap stream", bitmap_head(8), kBits, "image/x-be-bitmap", "Be Bitmap Format, type 8", 1},
		{"MAKI01A in 48 bytes", padded(bytes_of("MAKI01A "), 48), kMAKI, "image/maki",
			"MAKI bitmap format, type a (16 colors)", 2},
		{"MAKI01B", padded(bytes_of("MAKI01B "), 96), kMAKI, "image/maki",
			"MAKI bitmap format, type b (16 colors)", 2},
		{"MAG, empty comment, 16 colours", mag_head("", 0x00), kMAG, "image/mag",
			"MAG bitmap format, (16 colors)", 2},
		{"MAG, 200-line flag", mag_head("", 0x01), kMAG, "image/mag", "MAG bitmap format, (16 colors)", 2},
		{"MAG, 256 colours", mag_head("", 0x80), kMAG, "image/mag", "MAG bitmap format, (256 colors)", 2},
		{"MAG, comment of 5 bytes", mag_head("hello", 0x80), kMAG, "image/mag",
			"MAG bitmap format, (256 colors)", 7},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// No output type, the bitmap stream and MAG must all give the same answer for each input.
		for (uint32 outType : {0u, kBits, kMAG}) {
			IdentifyResult r = identify(c.data, outType);
			ASSERT_EQ(r.status, B_OK);
			EXPECT_EQ(r.info.type, c.type);
			EXPECT_EQ(r.info.translator, 0);
			EXPECT_EQ(r.info.group, kBits);
			EXPECT_EQ(r.info.quality, 0.5f);
			EXPECT_EQ(r.info.capability, 0.5f);
			EXPECT_STREQ(r.info.MIME, c.mime);
			EXPECT_STREQ(r.info.name, c.name);
			// One read per comment byte, never a read-ahead.
			EXPECT_EQ(r.reads, c.reads);
		}
	}
}

TEST(Identify, MAGWithEmptyCommentReadsExactly64Bytes)
{
	IdentifyResult r = identify(padded(mag_head("", 0), 200));
	ASSERT_EQ(r.status, B_OK);
	// 32 bytes of head and 32 of header, although the stream holds 200.
	EXPECT_EQ(r.position, 64);
}

TEST(Identify, TerminatorBelowOffset31IsNotLookedAt)
{
	// 0x1A at offset 20 (inside userName) and at 40: the header is 41..72.
	std::vector<uint8> file = padded(bytes_of("MAKI02  "), 80);
	file[20] = 0x1A;
	file[40] = 0x1A;
	// Sets the screen mode of the header that starts at 41. Had the byte at 20 been taken for the
	// terminator, the mode would be read at 24, which is zero, and the name would say 16 colors.
	file[41 + 3] = 0x80;
	IdentifyResult r = identify(file);
	ASSERT_EQ(r.status, B_OK);
	EXPECT_STREQ(r.info.name, "MAG bitmap format, (256 colors)");
	// 41 + 32 = 73. The 11 reads are the first block, the nine single bytes at 32 to 40, and the
	// header.
	EXPECT_EQ(r.position, 73);
	EXPECT_EQ(r.reads, 1 + 9 + 1);
}

TEST(Identify, Refusals)
{
	std::vector<uint8> maki = padded(bytes_of("MAKI01A "), 48);
	std::vector<uint8> mag = mag_head("comment", 0);
	// The search for a terminator runs to the end of the stream: 68 single bytes after the first
	// block, then one read that gets nothing, which makes the 69 below.
	std::vector<uint8> noTerminator = padded(bytes_of("MAKI02  "), 100);
	// The eighth byte is a NUL from the padding where the signature has a blank, so the match must
	// cover all eight bytes.
	std::vector<uint8> nulBlank = padded(bytes_of("MAKI01A"), 48);
	std::vector<uint8> seventhByte = padded(bytes_of("MAKI01C "), 48);
	struct Case {
		const char* what;
		std::vector<uint8> data;
		uint32 outType;
		// Shows how far identification got before refusing. A wrong output type costs no read, and
		// a wrong signature one. The MAG cut at 35 bytes has c in the first block, three more
		// letters, and a fourth read that finds the end.
		size_t reads;
	};
	const Case cases[] = {
		{"empty stream", {}, 0, 1},
		{"31 bytes", std::vector<uint8>(31, 'x'), 0, 1},
		{"output type MAKI, before any read", maki, kMAKI, 0},
		{"output type PNG ", maki, kPNG, 0},
		{"bitmap stream with colors 0", bitmap_head(0), 0, 1},
		{"bitmap stream with colors 9", bitmap_head(9), 0, 1},
		{"MAKI01A cut to 47 bytes", std::vector<uint8>(maki.begin(), maki.begin() + 47), 0, 2},
		{"trailing blank replaced by NUL", nulBlank, 0, 1},
		{"neither A nor B", seventhByte, 0, 1},
		{"MAG without terminator", noTerminator, 0, 1 + 69},
		{"MAG cut inside the comment", std::vector<uint8>(mag.begin(), mag.begin() + 35), 0, 1 + 4},
		{"MAG cut inside the header", std::vector<uint8>(mag.begin(), mag.end() - 1), 0, 1 + 7 + 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		IdentifyResult r = identify(c.data, c.outType);
		EXPECT_EQ(r.status, B_NO_TRANSLATOR);
		// A refusal must leave the caller's info as it was, whichever step refused.
		EXPECT_TRUE(untouched(r.info));
		EXPECT_EQ(r.reads, c.reads);
	}
}

TEST(Identify, StreamErrorsPassUnchanged)
{
	std::vector<uint8> mag = mag_head("ab", 0);
	// Calls: head block (ends with "a"), "b", the terminator, the header.
	for (size_t failing = 0; failing < 4; failing++) {
		SCOPED_TRACE(failing);
		RecordingStream stream(mag);
		// Makes the call of this number fail, counted from 0, so that each round stops
		// identification one step later.
		stream.FailCall(failing, RecordingStream::Failure::kError, B_IO_ERROR);
		translator_info info;
		std::memset(&info, 0xEE, sizeof info);
		EXPECT_EQ(Identify(&stream, nullptr, nullptr, &info, 0), B_IO_ERROR);
		EXPECT_TRUE(untouched(info));
		// The failing call is the last one: when call 2, the terminator, fails, three calls have
		// been made and the header is not read.
		EXPECT_EQ(stream.CountDataCalls(), failing + 1);
	}
}

// A host that asks learns the record the file stores from the header that
// identifies it; one that does not ask, or passes no message, gets nothing
// more than before.
TEST(Identify, TellsTheStoredRecordWhenAsked)
{
	const IndexImage picture = patterned_index_image(40, 10, 16, 3);
	MAGOptions tall;
	tall.lines200 = true;
	// Bounds are inclusive, so a picture of 40 x 10 starting at 8, 2 ends at 47, 11, as the
	// expected record below says.
	tall.xStart = 8;
	tall.yStart = 2;
	tall.userName = "someone";
	tall.comment = "made by hand";
	MAGOptions wide;
	wide.colours256 = true;
	MAKIOptions maki;
	maki.variant = MAKIVariant::k01B;
	maki.lines200 = true;
	const struct {
		const char* what;
		std::vector<uint8> file;
		// Empty for two different reasons: the MAKI file does tell a record, checked by hand in
		// the loop, while the bitmap stream has none to tell.
		std::optional<StoredRecord> record;
	} kCases[] = {
		{"MAG of 16 colours made for 200 lines", encode_mag(picture, tall),
			StoredRecord{"MAG", 16, 8, 2, 47, 11, true, uint8(0), "TEST",
				"someone            ", "made by hand"}},
		{"MAG of 256 colours", encode_mag(picture, wide),
			StoredRecord{"MAG", 256, 0, 0, 39, 9, false, uint8(0), "TEST",
				"suite              ", ""}},
		{"MAKI01B", encode_maki(picture, maki), std::nullopt},
		{"a bitmap stream", bitmap_head(B_RGB32), std::nullopt},
	};
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.what);
		for (const bool asked : {false, true}) {
			BMessage message(1234);
			// An entry of the host's own, so that the comparison with the copy taken below also
			// shows that nothing already in the message was changed or lost.
			message.AddString("host's own", "kept");
			if (asked)
				message.AddBool(kStoredWantedField, true);
			const BMessage before = message;
			RecordingStream stream(c.file);
			translator_info info{};
			ASSERT_EQ(Identify(&stream, nullptr, &message, &info, 0), B_OK);
			const std::optional<StoredRecord> told = stored_record_from_message(&message);
			// Not asked, or a bitmap stream: the message must equal its copy. MAKI has no expected
			// record either, but goes on to its own checks.
			if (!asked || (!c.record && info.type != kMAKI)) {
				EXPECT_EQ(message, before);
				continue;
			}
			ASSERT_TRUE(told.has_value());
			int32 width = 0, height = 0;
			EXPECT_EQ(message.FindInt32(kStoredWidthField, &width), B_OK);
			EXPECT_EQ(message.FindInt32(kStoredHeightField, &height), B_OK);
			// The separate size fields must agree with the size that follows from the record's
			// bounds. It is the stored size: the 200-line flag does not double the height, which
			// stays 11 - 2 + 1 = 10.
			EXPECT_EQ(uint32(width), told->Width());
			EXPECT_EQ(uint32(height), told->Height());
			if (!c.record) {
				// MAKI: as stored, with no comment and no machine code.
				EXPECT_EQ(told->variant, "MAKI01B");
				EXPECT_EQ(told->colours, 16u);
				EXPECT_TRUE(told->lines200);
				EXPECT_EQ(told->Width(), 40u);
				EXPECT_EQ(told->Height(), 10u);
				EXPECT_FALSE(told->comment.has_value());
				EXPECT_FALSE(told->machineCode.has_value());
				continue;
			}
			// Compared field by field, so that a failure names the field that differs.
			EXPECT_EQ(told->variant, c.record->variant);
			EXPECT_EQ(told->colours, c.record->colours);
			EXPECT_EQ(told->left, c.record->left);
			EXPECT_EQ(told->top, c.record->top);
			EXPECT_EQ(told->right, c.record->right);
			EXPECT_EQ(told->bottom, c.record->bottom);
			EXPECT_EQ(told->lines200, c.record->lines200);
			EXPECT_EQ(told->machineCode, c.record->machineCode);
			EXPECT_EQ(told->machineName, c.record->machineName);
			EXPECT_EQ(told->userName, c.record->userName);
			EXPECT_EQ(told->comment, c.record->comment);
		}
	}
	// Without a message at all, identification is as it always was.
	RecordingStream stream(encode_mag(picture, tall));
	translator_info info{};
	EXPECT_EQ(Identify(&stream, nullptr, nullptr, &info, 0), B_OK);
}

// Bounds that hold no image still identify the file, whose decoding then
// tells what is wrong; such a file has no record to tell.
TEST(Identify, BoundsThatHoldNoImageStillIdentifyTheFile)
{
	const IndexImage picture = patterned_index_image(40, 10, 16, 3);
	MAGLayoutOffsets at;
	std::vector<uint8> reversed = encode_mag(picture, MAGOptions{}, &at);
	// The last column is 39, so a start of 41 lies beyond it. MAG fields are stored little-endian
	// and MAKI fields big-endian, hence the different helpers.
	store_le16(reversed.data() + at.header + kMAGXStartField, 41);
	std::vector<uint8> empty = encode_maki(picture);
	store_be16(empty.data() + kMAKIHeaderOffset + kMAKIXEndField, 0);
	const struct {
		const char* what;
		std::vector<uint8> file;
		uint32 type;
	} kCases[] = {{"MAG, columns reversed", reversed, kMAG}, {"MAKI, no columns", empty, kMAKI}};
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.what);
		BMessage message(1234);
		message.AddBool(kStoredWantedField, true);
		const BMessage before = message;
		RecordingStream stream(c.file);
		translator_info info{};
		ASSERT_EQ(Identify(&stream, nullptr, &message, &info, 0), B_OK);
		EXPECT_EQ(info.type, c.type);
		// Although the record was asked for, neither it nor a size may be added, while the type is
		// still reported.
		EXPECT_EQ(message, before);
	}
}
