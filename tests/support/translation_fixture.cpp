/*
 * Runs the add-on's Translate over memory streams and gathers the results for tests to compare.
 * Each helper builds on the one before: bytes are wrapped in streams, translated, and for bitmaps
 * parsed again.
 */
#include "translation_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "addon/exports.h"
#include "kits/support/position_io.h"
#include "ui/settings.h"

status_t translate_stream(BPositionIO* in, uint32 inType, BPositionIO* out, uint32 outType)
{
	translator_info info{};
	info.type = inType;
	return Translate(in, &info, nullptr, outType, out);
}

TranslationResult translate_bytes(const std::vector<uint8>& data, uint32 inType, uint32 outType)
{
	MemoryIO in(data);
	MemoryIO out;
	TranslationResult result;
	result.status = translate_stream(&in, inType, &out, outType);
	result.output = out.Contents();
	result.outputSize = uint64(out.Size());
	return result;
}

DecodedBitmap decode_to_bitmap(const std::vector<uint8>& data, uint32 inType)
{
	TranslationResult result = translate_bytes(data, inType, B_TRANSLATOR_BITMAP);
	DecodedBitmap decoded;
	decoded.status = result.status;
	// Parsing runs even after a failed translation, so status and parsed must both be checked.
	decoded.parsed = parse_bitmap_stream(result.output, &decoded.header, &decoded.image);
	return decoded;
}

void expect_bitmap(const DecodedBitmap& decoded, const BitmapImage& expected)
{
	// A failed ASSERT leaves only this function; the calling test goes on.
	ASSERT_EQ(decoded.status, B_OK);
	ASSERT_TRUE(decoded.parsed);
	EXPECT_EQ(decoded.image.left, expected.left);
	EXPECT_EQ(decoded.image.top, expected.top);
	EXPECT_EQ(decoded.image.width, expected.width);
	EXPECT_EQ(decoded.image.height, expected.height);
	// Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel data.
	EXPECT_TRUE(decoded.image.pixels == expected.pixels) << "pixels differ";
}

std::vector<uint8> read_file_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
