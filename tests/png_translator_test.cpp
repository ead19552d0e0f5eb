// The platform's PNG translator, loaded from its add-on file as hosts
// load it.
#include <gtest/gtest.h>

#include <string>

#include "kits/translation/bitmap_header.h"
#include "kits/translation/translator_roster.h"
#include "support/bitmap_fixture.h"
#include "support/png_fixture.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"

namespace {

// Runs the translator both ways and compares pixels. Each test gets a new fixture, whose SetUp
// loads the add-on before Identify and Translate go through fTranslator. Input comes from
// pattern_png for the PNG side and image_with_colors or make_image for the bitmap side;
// expected_pixels says what a PNG must decode to. PNGs the translator writes are judged by the
// name Identify gives them, by their chunks or by translating them back. Pixels read back have 0
// in their fourth byte, so tests that put other values there clear them before comparing.
class PNGTranslator : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		// A fatal failure here keeps the test body from running, so no test reaches fTranslator
		// while it is null.
		ASSERT_EQ(fRoster.AddTranslator(HG_PNG_TRANSLATOR_PATH, &error), B_OK) << error;
		// The roster was empty before, so index 0 belongs to the add-on just loaded. The pointer
		// leads into fRoster and must not outlive it.
		fTranslator = &fRoster.TranslatorAt(0);
	}

	// An outType of 0 names no wanted output; any other value also asks whether the translator can
	// write that type.
	status_t Identify(const std::vector<uint8>& data, translator_info* info, uint32 outType = 0)
	{
		MemoryIO in(data);
		return fTranslator->identify(&in, nullptr, nullptr, info, outType);
	}

	// Takes the streams themselves, so that a test can pass a RecordingStream that fails at a
	// chosen call. Only the type is filled in; the rest of the info stays zero.
	status_t Translate(BPositionIO* in, BPositionIO* out, uint32 inType, uint32 outType)
	{
		translator_info info{};
		info.type = inType;
		return fTranslator->translate(in, &info, nullptr, outType, out);
	}

	// The output is replaced even when the translation fails, and then holds whatever was written
	// up to that point.
	status_t Translate(const std::vector<uint8>& data, std::vector<uint8>* output, uint32 inType,
		uint32 outType)
	{
		MemoryIO in(data), out;
		status_t status = Translate(&in, &out, inType, outType);
		*output = out.Contents();
		return status;
	}

	TranslatorRoster fRoster;
	const LoadedTranslator* fTranslator = nullptr;
};

// For depths 1, 2, 4 and 8 the factor 255 / (2^depth - 1) is a whole number (255, 85, 17, 1), so
// the division leaves no remainder: sample 2 at depth 2 gives 2 * 255 / 3 = 170.
uint8 to_8_bits(uint16 sample, int depth)
{
	if (depth == 16)
		return uint8(sample >> 8);
	return uint8(sample * 255 / ((1 << depth) - 1));
}

// A picture whose samples run through every value the depth allows.
PNGImage pattern_png(int colorType, int depth, bool interlaced)
{
	PNGImage image;
	image.width = 13;
	image.height = 7;
	image.colorType = colorType;
	image.depth = depth;
	image.interlaced = interlaced;
	const int channels = channels_of(colorType);
	// At depth 16 only 256 of the 65536 values are used, one for each possible high byte.
	const uint32 levels = depth == 16 ? 256 : 1u << depth;
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++) {
			for (int c = 0; c < channels; c++) {
				uint32 value = (x * 7 + y * 13 + uint32(c) * 5) % levels;
				// Multiplying by 257 puts the same byte in both halves, 0x12 becoming 0x1212, so
				// the high byte alone is the exact 8-bit value.
				image.samples.push_back(uint16(depth == 16 ? value * 257 : value));
			}
		}
	}
	if (colorType == 3) {
		// One entry for each index the depth allows, so no sample points outside the palette. Red
		// and blue wrap at 256, but green, 255 - i, differs in every entry, so a wrong index
		// shows.
		for (uint32 i = 0; i < levels; i++) {
			image.palette.push_back(uint8(i * 37));
			image.palette.push_back(uint8(255 - i));
			image.palette.push_back(uint8(i * 11 + 3));
		}
		image.transparency.assign(levels, 0);  // transparency is dropped
	}
	return image;
}

// What the translator must make of it: blue, green, red, 0.
BitmapImage expected_pixels(const PNGImage& png)
{
	BitmapImage image = make_image(int32(png.width), int32(png.height));
	const int channels = channels_of(png.colorType);
	for (size_t i = 0; i < image.pixels.size(); i++) {
		const uint16* sample = png.samples.data() + i * size_t(channels);
		Pixel& pixel = image.pixels[i];
		// Tested before the channel count, because a palette index is also a single sample and
		// would otherwise be taken for a grey level.
		if (png.colorType == 3) {
			const uint8* entry = png.palette.data() + 3 * sample[0];
			pixel = {entry[2], entry[1], entry[0], 0};
		} else if (channels <= 2) {
			uint8 grey = to_8_bits(sample[0], png.depth);
			pixel = {grey, grey, grey, 0};
		} else {
			pixel = {to_8_bits(sample[2], png.depth), to_8_bits(sample[1], png.depth),
				to_8_bits(sample[0], png.depth), 0};
		}
	}
	return image;
}

// An image of exactly count colours.
BitmapImage image_with_colors(uint32 count, int32 left = 0, int32 top = 0)
{
	// 37 x 23 gives 851 pixels, so a count above 851 would not be reached.
	BitmapImage image = make_image(37, 23, kBlack, left, top);
	for (size_t i = 0; i < image.pixels.size(); i++) {
		// The multiplier is odd, so different indices below 2^24 differ in the low 24 bits, the
		// ones kept as the colour. Index 0 gives black.
		uint32 color = uint32(i % count) * 2654435761u;
		// The fourth byte is deliberately not 0, to show that it neither counts as part of the
		// colour nor comes back.
		image.pixels[i] = {uint8(color), uint8(color >> 8), uint8(color >> 16), 0x5A};
	}
	return image;
}

}  // namespace

TEST_F(PNGTranslator, ReadsEveryColourTypeAndDepth)
{
	struct Case { int colorType; std::vector<int> depths; };
	const Case cases[] = {
		{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
	for (const Case& c : cases) {
		for (int depth : c.depths) {
			for (bool interlaced : {false, true}) {
				SCOPED_TRACE(testing::Message() << "colour type " << c.colorType << ", depth "
					<< depth << (interlaced ? ", interlaced" : ""));
				PNGImage png = pattern_png(c.colorType, depth, interlaced);
				std::vector<uint8> file = encode_png(png), stream;
				translator_info info{};
				ASSERT_EQ(Identify(file, &info), B_OK);
				EXPECT_EQ(info.type, kPNG);
				EXPECT_STREQ(info.MIME, "image/png");
				ASSERT_EQ(Translate(file, &stream, kPNG, kBits), B_OK);
				TranslatorBitmap header;
				BitmapImage decoded;
				ASSERT_TRUE(parse_bitmap_stream(stream, &header, &decoded));
				EXPECT_EQ(header.colors, B_RGB32);
				EXPECT_TRUE(decoded.pixels == expected_pixels(png).pixels);
			}
		}
	}
}

TEST_F(PNGTranslator, WritesIndexedUpTo256ColoursAndRGBBeyond)
{
	struct Case { uint32 colors; const char* kind; };
	// The counts lie on both sides of each limit: 2 and 3, 16 and 17, 256 and 257. With 851 every
	// pixel has its own colour.
	const Case cases[] = {{1, "1-bit indexed"}, {2, "1-bit indexed"}, {3, "2-bit indexed"},
		{16, "4-bit indexed"}, {17, "8-bit indexed"}, {256, "8-bit indexed"}, {257, "8-bit RGB"},
		{851, "8-bit RGB"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.colors);
		// Bounds that do not start at 0 and rows with padding at their end.
		BitmapImage image = image_with_colors(c.colors, 80, 3);
		std::vector<uint8> stream = bitmap_stream(image);
		std::vector<uint8> file, back;
		ASSERT_EQ(Translate(stream, &file, kBits, kPNG), B_OK);
		translator_info info{};
		ASSERT_EQ(Identify(file, &info), B_OK);
		EXPECT_EQ(std::string(info.name), std::string("PNG image, ") + c.kind);
		ASSERT_EQ(Translate(file, &back, kPNG, kBits), B_OK);
		TranslatorBitmap header;
		BitmapImage decoded;
		ASSERT_TRUE(parse_bitmap_stream(back, &header, &decoded));
		ASSERT_EQ(decoded.width, image.width);
		ASSERT_EQ(decoded.height, image.height);
		// Cleared only now, after the stream with 0x5A in these bytes has been translated.
		for (Pixel& pixel : image.pixels)
			pixel.alpha = 0;
		EXPECT_TRUE(decoded.pixels == image.pixels);
	}
}

TEST_F(PNGTranslator, TurnsRGBWhereverThe257thColourAppears)
{
	// The rows before it come back from the palette learnt so far.
	struct Case { const char* where; int32 width, height; size_t at; };
	// The positions count pixels row by row: 256 is column 256 of row 0 at width 300, 850 is the
	// last of 37 x 23, and 256 is the start of row 8 at width 32.
	const Case cases[] = {{"in the first row", 300, 4, 256}, {"in the last pixel", 37, 23, 850},
		{"first in a row", 32, 12, 256}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.where);
		BitmapImage image = make_image(c.width, c.height, kBlack, 5, 7);
		for (size_t i = 0; i < image.pixels.size(); i++) {
			// Before the position the pixels run through colours 0 to 255, at it comes colour 256,
			// and after it only the first seven return. The image so has exactly 257 colours, and
			// the last new one is where the case says.
			uint32 color = uint32(i < c.at ? i % 256 : i == c.at ? 256 : i % 7) * 2654435761u;
			image.pixels[i] = {uint8(color), uint8(color >> 8), uint8(color >> 16), 0x33};
		}
		std::vector<uint8> file, back;
		ASSERT_EQ(Translate(bitmap_stream(image), &file, kBits, kPNG), B_OK);
		translator_info info{};
		ASSERT_EQ(Identify(file, &info), B_OK);
		EXPECT_STREQ(info.name, "PNG image, 8-bit RGB");
		ASSERT_EQ(Translate(file, &back, kPNG, kBits), B_OK);
		// Back at its place too, which oFFs keeps.
		for (Pixel& pixel : image.pixels)
			pixel.alpha = 0;
		EXPECT_EQ(back, bitmap_stream(image));
	}
}

// The chunks of a PNG file in order: their types and lengths.
std::vector<std::pair<std::string, uint32>> chunks_of(const std::vector<uint8>& file)
{
	std::vector<std::pair<std::string, uint32>> chunks;
	// Starts after the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
	// checksum of 4 bytes each. A remainder too short for that ends the list.
	for (size_t at = 8; at + 12 <= file.size();) {
		const uint32 length = uint32(file[at]) << 24 | uint32(file[at + 1]) << 16
			| uint32(file[at + 2]) << 8 | file[at + 3];
		chunks.emplace_back(std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
			length);
		at += 12 + size_t(length);
	}
	return chunks;
}

TEST_F(PNGTranslator, CutsLargeImageDataIntoFullChunks)
{
	// Noise of 16 and of 256 colours, whose data take several chunks: every
	// one but the last is full, as libpng cuts them, and IEND closes the file.
	for (uint32 colors : {16u, 256u}) {
		SCOPED_TRACE(colors);
		// Noise hardly compresses: at 4 bits a pixel a row takes 151 bytes, so 200 rows are about
		// 30000 bytes, several times the 8192 of a full chunk.
		BitmapImage image = make_image(301, 200, kBlack);
		uint32 state = 12345;
		for (Pixel& pixel : image.pixels) {
			// Unsigned arithmetic wraps, so every run gets the same picture. The colour is taken
			// from the upper half of the state, since the low bits of such a generator repeat
			// after short periods.
			state = state * 1103515245u + 12345u;
			const uint32 color = ((state >> 16) % colors) * 2654435761u;
			pixel = {uint8(color), uint8(color >> 8), uint8(color >> 16), 0};
		}
		std::vector<uint8> file, back;
		ASSERT_EQ(Translate(bitmap_stream(image), &file, kBits, kPNG), B_OK);
		const auto chunks = chunks_of(file);
		// At least IHDR, PLTE, two IDAT and IEND.
		ASSERT_GE(chunks.size(), 5u);
		EXPECT_EQ(chunks.front().first, "IHDR");
		EXPECT_EQ(chunks.back(), std::make_pair(std::string("IEND"), 0u));
		std::vector<uint32> data;
		for (const auto& chunk : chunks)
			if (chunk.first == "IDAT")
				data.push_back(chunk.second);
		ASSERT_GE(data.size(), 2u);
		for (size_t i = 0; i + 1 < data.size(); i++)
			EXPECT_EQ(data[i], 8192u) << i;
		// Together, between the palette and the end.
		EXPECT_EQ(chunks[chunks.size() - 2 - data.size()].first, "PLTE");
		ASSERT_EQ(Translate(file, &back, kPNG, kBits), B_OK);
		EXPECT_EQ(back, bitmap_stream(image));
	}
}

TEST_F(PNGTranslator, ReadsRowsWithPaddingAtTheirEnd)
{
	BitmapImage image = image_with_colors(300);
	std::vector<uint8> packed = bitmap_stream(image);
	// The same rows, 8 bytes longer each.
	TranslatorBitmap header = bitmap_header_from_bytes(packed.data());
	// Rows grow from 148 to 156 bytes, and dataSize must grow with them, from 3404 to 3588.
	header.rowBytes += 8;
	header.dataSize = header.rowBytes * uint32(image.height);
	std::vector<uint8> padded(kBitmapHeaderSize);
	bitmap_header_to_bytes(header, padded.data());
	for (int32 y = 0; y < image.height; y++) {
		const uint8* row = packed.data() + kBitmapHeaderSize + size_t(y) * 4 * size_t(image.width);
		padded.insert(padded.end(), row, row + 4 * image.width);
		// Padding that is not 0 would show up as pixels if the rows were read as if packed.
		padded.insert(padded.end(), 8, 0xEE);
	}
	std::vector<uint8> file, back;
	ASSERT_EQ(Translate(padded, &file, kBits, kPNG), B_OK);
	ASSERT_EQ(Translate(file, &back, kPNG, kBits), B_OK);
	// What comes back has packed rows again, so it is compared with the stream of the unpadded
	// image.
	EXPECT_EQ(back, bitmap_stream([&] {
		for (Pixel& pixel : image.pixels)
			pixel.alpha = 0;
		return image;
	}()));
}

TEST_F(PNGTranslator, IdentifiesPNGAndBitmapStreamsOnly)
{
	std::vector<uint8> png = encode_png(pattern_png(2, 8, true));
	std::vector<uint8> bits = bitmap_stream(make_image(2, 2));
	translator_info info{};
	ASSERT_EQ(Identify(png, &info), B_OK);
	EXPECT_STREQ(info.name, "PNG image, 8-bit RGB, interlaced");
	ASSERT_EQ(Identify(bits, &info, kPNG), B_OK);
	EXPECT_EQ(info.type, kBits);
	EXPECT_STREQ(info.MIME, "image/x-be-bitmap");

	EXPECT_EQ(Identify(png, &info, kMAG), B_NO_TRANSLATOR);  // cannot write it
	std::vector<uint8> notPNG = png;
	notPNG[1] = 'p';
	EXPECT_EQ(Identify(notPNG, &info), B_NO_TRANSLATOR);
	std::vector<uint8> wrongColors = bits;
	// The last byte of the big-endian colours field.
	wrongColors[27] = 4;
	EXPECT_EQ(Identify(wrongColors, &info), B_NO_TRANSLATOR);
	// 20 bytes hold the signature and the start of IHDR up to the width, but not the height.
	EXPECT_EQ(Identify(std::vector<uint8>(png.begin(), png.begin() + 20), &info), B_NO_TRANSLATOR);
	EXPECT_EQ(Identify({}, &info), B_NO_TRANSLATOR);
}

TEST_F(PNGTranslator, RefusesShortOrDamagedFiles)
{
	const std::vector<uint8> png = encode_png(pattern_png(6, 16, false));
	std::vector<uint8> output;
	// Nothing at all, the signature alone, a cut inside IHDR's checksum (bytes 29 to 32), one
	// shortly after IHDR, and one halfway through the file.
	for (size_t cut : {size_t(0), size_t(8), size_t(30), size_t(45), png.size() / 2}) {
		SCOPED_TRACE(cut);
		EXPECT_EQ(Translate(std::vector<uint8>(png.begin(), png.begin() + long(cut)), &output,
			kPNG, kBits), B_NO_TRANSLATOR);
	}
	std::vector<uint8> damaged = png;
	damaged[png.size() / 2] ^= 0x55;  // inside the image data: its check fails
	EXPECT_EQ(Translate(damaged, &output, kPNG, kBits), B_NO_TRANSLATOR);
}

TEST_F(PNGTranslator, RefusesBitmapStreamsThatBreakTheirHeader)
{
	BitmapImage image = image_with_colors(5);
	const std::vector<uint8> good = bitmap_stream(image);
	// Changes the header alone and leaves the pixel bytes as they were, so each stream breaks in
	// just one respect.
	auto with = [&](auto change) {
		TranslatorBitmap header = bitmap_header_from_bytes(good.data());
		change(header);
		std::vector<uint8> stream = good;
		bitmap_header_to_bytes(header, stream.data());
		return stream;
	};
	std::vector<uint8> output;
	for (const std::vector<uint8>& stream : {
			 // In turn: another colour space; rows of 144 bytes for 37 pixels that need 148; a
			 // size one byte below rowBytes times height; a width of -1, since bounds include both
			 // edges; an infinite bottom edge, which no integer can hold; and a correct header
			 // with the last pixel byte missing.
			 with([](TranslatorBitmap& h) { h.colors = color_space(4); }),
			 with([](TranslatorBitmap& h) { h.rowBytes -= 4; }),
			 with([](TranslatorBitmap& h) { h.dataSize -= 1; }),
			 with([](TranslatorBitmap& h) { h.bounds.right = h.bounds.left - 2; }),
			 with([](TranslatorBitmap& h) { h.bounds.bottom = 1.0f / 0.0f; }),
			 std::vector<uint8>(good.begin(), good.end() - 1)})
		EXPECT_EQ(Translate(stream, &output, kBits, kPNG), B_NO_TRANSLATOR);
}

TEST_F(PNGTranslator, PassesStreamErrorsOn)
{
	const std::vector<uint8> png = encode_png(pattern_png(2, 8, false));
	// An error from the stream must come out as itself, unlike a file that merely ends early,
	// which gives B_NO_TRANSLATOR.
	for (size_t call : {0, 1, 3}) {
		SCOPED_TRACE(call);
		RecordingStream in(png);
		in.FailCall(call, RecordingStream::Failure::kError, B_IO_ERROR);
		MemoryIO out;
		EXPECT_EQ(Translate(&in, &out, kPNG, kBits), B_IO_ERROR);
	}
	for (size_t call : {0, 1, 2}) {
		SCOPED_TRACE(call);
		MemoryIO in(png);
		RecordingStream out;
		out.FailCall(call, RecordingStream::Failure::kError, B_PERMISSION_DENIED);
		EXPECT_EQ(Translate(&in, &out, kPNG, kBits), B_PERMISSION_DENIED);
	}
	// The writer gathers libpng's small writes: each call it makes on the
	// output, the last one too, passes its failure on, for a palette
	// picture and for one of more colours than a palette holds.
	for (uint32 colors : {40u, 300u}) {
		SCOPED_TRACE(colors);
		const std::vector<uint8> bitmap = bitmap_stream(image_with_colors(colors));
		MemoryIO cleanIn(bitmap);
		RecordingStream clean;
		ASSERT_EQ(Translate(&cleanIn, &clean, kBits, kPNG), B_OK);
		// A run without failures counts the calls first. With a count of 0 the loop below would
		// check nothing and still pass.
		ASSERT_GE(clean.CountDataCalls(), 1u);
		for (size_t call = 0; call < clean.CountDataCalls(); call++) {
			SCOPED_TRACE(call);
			// The same input again, so the writer makes the same calls as in the counted run and
			// each index is reached.
			MemoryIO bits(bitmap);
			RecordingStream pngOut;
			pngOut.FailCall(call, RecordingStream::Failure::kError, B_PERMISSION_DENIED);
			EXPECT_EQ(Translate(&bits, &pngOut, kBits, kPNG), B_PERMISSION_DENIED);
		}
	}
}

TEST_F(PNGTranslator, CopiesItsOwnTypesAndRefusesOthers)
{
	const std::vector<uint8> png = encode_png(pattern_png(0, 1, false));
	std::vector<uint8> output;
	// Equal types mean a byte-for-byte copy, but only for types the translator knows: kMAG to kMAG
	// is refused below.
	ASSERT_EQ(Translate(png, &output, kPNG, kPNG), B_OK);
	EXPECT_EQ(output, png);
	EXPECT_EQ(Translate(png, &output, kPNG, kMAG), B_NO_TRANSLATOR);
	EXPECT_EQ(Translate(png, &output, kMAG, kMAG), B_NO_TRANSLATOR);
	EXPECT_EQ(Translate(png, &output, kMAG, kBits), B_NO_TRANSLATOR);
}
