// The bitmap stream header and the row output shared by the codecs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "codecs/bitmap_stream.h"
#include "codecs/colour_table.h"
#include "kits/support/byte_order.h"
#include "kits/translation/bitmap_header.h"
#include "support/codec_run.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"

namespace {

// Checks the bitmap stream layer that the codecs share, from the byte order of single numbers up
// to whole rows of pixels. Headers built by a small helper are written to bytes, read back and
// sent to recording streams, which keep the calls they receive and can be told to fail at a chosen
// one. Row output and index conversion are compared with pixels worked out separately from a
// colour table. The last tests cover headers that a reader must refuse and bounds that give no
// picture.
TranslatorBitmap header_of(BRect bounds, uint32 rows)
{
	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = bounds;
	// Both edges belong to the picture, hence the + 1: bounds from 0 to 7 are 8 pixels, or 32
	// bytes a row. The row count comes from the caller and is not checked against the bounds.
	header.rowBytes = uint32(4 * (bounds.right - bounds.left + 1));
	header.colors = B_RGB32;
	header.dataSize = header.rowBytes * rows;
	return header;
}

}  // namespace

TEST(ByteOrder, FloatsAndIntegers)
{
	struct Case { float value; uint8 bytes[4]; };
	const Case cases[] = {{639.0f, {0x44, 0x1F, 0xC0, 0x00}}, {0.0f, {0, 0, 0, 0}},
		{1.0f, {0x3F, 0x80, 0, 0}}, {-1.0f, {0xBF, 0x80, 0, 0}}, {65535.0f, {0x47, 0x7F, 0xFF, 0x00}}};
	for (const Case& c : cases) {
		float big = host_to_be_float(c.value);
		// The swapped value is compared as bytes, since read as a float it is no longer the number
		// in c.value.
		EXPECT_EQ(std::memcmp(&big, c.bytes, 4), 0) << c.value;
		EXPECT_EQ(be_float_to_host(big), c.value);
	}
	// A signalling NaN keeps its exact bits both ways.
	const uint8 nan[4] = {0x7F, 0xA0, 0x00, 0x01};
	float stored;
	// The bits are copied in and compared by memcmp because a NaN is unequal even to itself.
	std::memcpy(&stored, nan, 4);
	float back = host_to_be_float(be_float_to_host(stored));
	EXPECT_EQ(std::memcmp(&back, nan, 4), 0);

	uint8 buffer[4];
	store_be32(buffer, kBits);
	EXPECT_EQ(std::memcmp(buffer, "bits", 4), 0);
	store_le16(buffer, 0x1234);
	EXPECT_EQ(load_le16(buffer), 0x1234);
	EXPECT_EQ(buffer[0], 0x34);
}

TEST(BitmapStream, HeaderBytes)
{
	TranslatorBitmap header = header_of(BRect(0, 0, 639, 399), 400);
	uint8 bytes[32];
	bitmap_header_to_bytes(header, bytes);
	// After the magic come the four bounds as big-endian floats, then 0x0A00 = 2560 bytes a row
	// (640 × 4), colour space 8 and 0x0FA000 = 1024000 bytes of data (2560 × 400).
	const uint8 expected[32] = {'b', 'i', 't', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x1F, 0xC0, 0,
		0x43, 0xC7, 0x80, 0, 0, 0, 0x0A, 0, 0, 0, 0, 8, 0, 0x0F, 0xA0, 0};
	EXPECT_EQ(std::memcmp(bytes, expected, 32), 0);
	TranslatorBitmap back = bitmap_header_from_bytes(bytes);
	EXPECT_EQ(back.bounds, header.bounds);
	EXPECT_EQ(back.dataSize, 640u * 400u * 4u);
}

TEST(BitmapStream, BeginSizesTheOutputBeforeTheHeader)
{
	RecordingStream out;
	ASSERT_EQ(begin_bitmap_stream(header_of(BRect(0, 0, 7, 1), 2), &out), B_OK);
	ASSERT_EQ(out.Calls().size(), 2u);
	EXPECT_EQ(out.Calls()[0].call, RecordingStream::Call::kSetSize);
	// 32 bytes of header and two rows of 8 pixels at 4 bytes each, 96 in all.
	EXPECT_EQ(out.Calls()[0].size, 32u + 64u);
	EXPECT_EQ(out.Calls()[1].call, RecordingStream::Call::kWrite);
	EXPECT_EQ(out.Calls()[1].size, 32u);
	EXPECT_EQ(out.Size(), 96);

	RecordingStream failing;
	// Call 0 is the sizing of the output, so its error must come back unchanged and no header may
	// follow.
	failing.FailCall(0, RecordingStream::Failure::kError, B_NOT_ALLOWED);
	EXPECT_EQ(begin_bitmap_stream(header_of(BRect(0, 0, 7, 1), 2), &failing), B_NOT_ALLOWED);
	EXPECT_TRUE(failing.Contents().empty());
}

TEST(BitmapStream, RowsOnceOrTwice)
{
	// Two decoded rows of 4 indices each, of which the middle two are the
	// image (first column 1, 2 pixels a row); index i is the pixel whose
	// four bytes are 4i to 4i + 3.
	const uint8 plane[8] = {0, 1, 2, 3, 4, 5, 6, 7};
	uint32 table[kColourTableCapacity];
	for (uint32 i = 0; i < kColourTableCapacity; i++) {
		const uint8 bytes[4] = {uint8(4 * i), uint8(4 * i + 1), uint8(4 * i + 2), uint8(4 * i + 3)};
		std::memcpy(&table[i], bytes, 4);
	}
	// Builds the expected bytes of one row without the table: row 1 takes indices 5 and 6, which
	// gives bytes 20 to 27.
	auto row = [&](int r) {
		std::vector<uint8> bytes;
		for (int x = 1; x <= 2; x++)
			for (int b = 0; b < 4; b++)
				bytes.push_back(uint8(4 * plane[4 * r + x] + b));
		return bytes;
	};
	uint8 rowBuffer[8];

	for (bool doubled : {false, true}) {
		RecordingStream out;
		ASSERT_EQ(emit_index_rows(&out, plane, 4, 1, 2, 2, doubled, table, rowBuffer),
			CodecResult{});
		std::vector<uint8> expected;
		for (int r = 0; r < 2; r++) {
			std::vector<uint8> bytes = row(r);
			for (int copy = 0; copy < (doubled ? 2 : 1); copy++)
				expected.insert(expected.end(), bytes.begin(), bytes.end());
		}
		EXPECT_EQ(out.Contents(), expected);
		// Each copy of a row is a write of its own, so two rows make four writes when doubled.
		EXPECT_EQ(out.CountCalls(RecordingStream::Call::kWrite), doubled ? 4u : 2u);
	}

	RecordingStream none;
	// With no rows the stream must not be touched at all, even when doubling is on.
	EXPECT_EQ(emit_index_rows(&none, plane, 4, 0, 4, 0, true, table, rowBuffer), CodecResult{});
	EXPECT_TRUE(none.Calls().empty());

	// The second write of a doubled row can fail too.
	RecordingStream shortWrite;
	// Calls count from 0, so this is the second copy of the first row. The count of 2 below shows
	// that output stops there instead of going on to the second row.
	shortWrite.FailCall(1, RecordingStream::Failure::kShortCount);
	EXPECT_EQ(emit_index_rows(&shortWrite, plane, 4, 0, 2, 2, true, table, rowBuffer),
		refused(Reason::kOutputShort));
	EXPECT_EQ(shortWrite.CountCalls(RecordingStream::Call::kWrite), 2u);
}

TEST(BitmapStream, IndicesBecomeTheirTablesPixels)
{
	// Runs of every length around a group of 16 and one of 64, with
	// indices below 16 only (a 16-colour picture's) and with some above in
	// a group or in the tail; each also converted in place, the pixels
	// 3 * count below the indices in one buffer.
	uint32 table[kColourTableCapacity];
	// The multiplier is odd, so no two entries are equal even where the product wraps at 32 bits,
	// and a wrong index cannot yield the right pixel.
	for (uint32 i = 0; i < kColourTableCapacity; i++)
		table[i] = i * 0x01030507u + 0x10204080u;
	// The last field is the position that receives the index 200. SIZE_MAX lies beyond every count
	// and so changes nothing; position 40 falls after two groups of 16 when the count is 47.
	const struct { const char* name; uint32 modulus; size_t above; } kinds[] = {
		{"below 16", 16, SIZE_MAX}, {"one above in the second group", 16, 20},
		{"one above in the tail", 16, 40}, {"all of a byte", 256, SIZE_MAX}};
	for (const auto& kind : kinds) {
		for (size_t count : {0u, 1u, 15u, 16u, 17u, 33u, 47u, 63u, 64u, 65u, 100u, 147u}) {
			SCOPED_TRACE(testing::Message() << kind.name << ", " << count);
			std::vector<uint8> indices(count);
			// 7 shares no factor with 16, so the steps 3, 10, 1, 8 and so on pass through all
			// sixteen indices before repeating.
			for (size_t i = 0; i < count; i++)
				indices[i] = uint8((i * 7 + 3) % kind.modulus);
			if (kind.above < count)
				indices[kind.above] = 200;
			std::vector<uint8> expected(4 * count);
			for (size_t i = 0; i < count; i++)
				std::memcpy(&expected[4 * i], &table[indices[i]], 4);
			std::vector<uint8> pixels(4 * count);
			indices_to_pixels(indices.data(), count, pixels.data(), table);
			EXPECT_EQ(pixels, expected);
			std::vector<uint8> shared(4 * count);
			// Pixel i ends at byte 4i + 3, which is never past index i at 3 * count + i.
			// Conversion from front to back therefore overwrites only indices already read; with
			// 16 indices, the last pixel fills bytes 60 to 63 and its index is at 63.
			std::copy(indices.begin(), indices.end(), shared.begin() + std::ptrdiff_t(3 * count));
			indices_to_pixels(shared.data() + 3 * count, count, shared.data(), table);
			EXPECT_EQ(shared, expected);
		}
	}
}

TEST(BitmapStream, WriterHeaderRead)
{
	TranslatorBitmap header = header_of(BRect(3, 5, 10, 6), 2);
	header.magic = 0x12345678;  // not consulted
	uint8 bytes[32];
	bitmap_header_to_bytes(header, bytes);

	MemoryIO good(bytes, 32);
	TranslatorBitmap read;
	ASSERT_EQ(read_bitmap_header(&good, &read), CodecResult{});
	EXPECT_EQ(read.bounds, header.bounds);
	EXPECT_EQ(read.magic, 0x12345678u);

	// Only the colour space changes, from 8 to 4, so the refusal can have no other cause.
	store_be32(bytes + kBitmapColorsField, 4);
	MemoryIO otherSpace(bytes, 32);
	EXPECT_EQ(read_bitmap_header(&otherSpace, &read), refused(Reason::kNotRGB32));

	// One byte short, and the colour space is still the wrong one: the missing byte must be
	// reported first.
	MemoryIO shortInput(bytes, 31);
	EXPECT_EQ(read_bitmap_header(&shortInput, &read), refused(Reason::kEndsInHeader));

	RecordingStream error(std::vector<uint8>(bytes, bytes + 32));
	// A failing read keeps the stream's own status and is told apart from input that merely ends
	// early.
	error.FailCall(0, RecordingStream::Failure::kError, B_IO_ERROR);
	EXPECT_EQ(read_bitmap_header(&error, &read), (CodecResult{Reason::kStreamError, B_IO_ERROR}));
}

TEST(BitmapStream, GeometryOfTheBounds)
{
	struct Case { BRect bounds; bool picture; double left, top; uint32 width, height; };
	// Edges are truncated before they are subtracted: 2.5 to 9.75 becomes 2 to 9, so 8 columns.
	// That is also why 0.5 to -0.5 still holds one row, while 1 to 0.5 becomes 1 to 0 and holds
	// none.
	const Case cases[] = {
		{BRect(0, 0, 639, 399), true, 0, 0, 640, 400},
		{BRect(2.5f, 3.25f, 9.75f, 4.5f), true, 2, 3, 8, 2},     // truncated toward zero
		{BRect(-1.5f, -0.5f, 1.5f, 0.5f), true, -1, 0, 3, 1},
		{BRect(1e30f, 0, 1e30f, 0), true, double(1e30f), 0, 1, 1},       // far out, one pixel
		{BRect(1, 0, 1073741824, 0), true, 1, 0, 1u << 30, 1},   // a side of 2^30
		{BRect(0, 0, 1073741824, 0), false, 0, 0, 0, 0},          // one more
		{BRect(8, 0, 7, 0), false, 0, 0, 0, 0},
		{BRect(0, 0.5f, 0, -0.5f), true, 0, 0, 1, 1},             // both rows truncate to 0
		{BRect(0, 1, 0, 0.5f), false, 0, 0, 0, 0},
		{BRect(std::nanf(""), 0, 1, 1), false, 0, 0, 0, 0},
		{BRect(0, 0, INFINITY, 1), false, 0, 0, 0, 0},
		{BRect(-INFINITY, 0, 0, 1), false, 0, 0, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.bounds.left << "," << c.bounds.top << " to "
			<< c.bounds.right << "," << c.bounds.bottom);
		const std::optional<BitmapGeometry> geometry = bounds_geometry(c.bounds);
		// Stops here on a mismatch, because the lines below dereference the optional. For refused
		// bounds the zeros in the table are never compared.
		ASSERT_EQ(geometry.has_value(), c.picture);
		if (!c.picture)
			continue;
		EXPECT_EQ(geometry->left, c.left);
		EXPECT_EQ(geometry->top, c.top);
		EXPECT_EQ(geometry->width, c.width);
		EXPECT_EQ(geometry->height, c.height);
	}
}
