// A picture on its way to a palette file: a writer that refuses it as a
// colour table and indices gets it again as 32-bit pixels, the same
// pixels it would have been given without the table.
#include <gtest/gtest.h>

#include <cstring>

#include "host/pipeline/palette_preparation.h"
#include "support/bitmap_fixture.h"

namespace {

// The whole stream, read in pieces that do not fall on the rows' ends.
std::vector<uint8> read_in_pieces(BPositionIO& stream)
{
	std::vector<uint8> bytes;
	uint8 piece[13];
	for (ssize_t read; (read = stream.Read(piece, sizeof piece)) > 0;)
		bytes.insert(bytes.end(), piece, piece + read);
	return bytes;
}

}  // namespace

TEST(PalettePreparation, AWriterThatRefusesTheTableGetsThePixels)
{
	BitmapImage image = make_image(9, 5, kBlack, 3, 2);
	for (int32 y = 0; y < image.height; y++)
		for (int32 x = 0; x < image.width; x++)
			image.at(x, y) = (x + y) % 3 == 0 ? kRed : (x * y) % 4 == 1 ? kBlue : kBlack;
	const std::vector<uint8> stream = bitmap_stream(image);
	auto source = [&stream](HeldStream* held) -> std::optional<std::string> {
		held->bytes.reset(new uint8[stream.size()]);
		std::memcpy(held->bytes.get(), stream.data(), stream.size());
		held->size = stream.size();
		return std::nullopt;
	};

	std::vector<const std::vector<uint32>*> tables;
	std::vector<uint8> given;
	auto write = [&](BPositionIO& picture, const std::vector<uint32>* table,
					 bool* refused) -> std::optional<std::string> {
		tables.push_back(table);
		if (table != nullptr) {
			*refused = true;
			return std::nullopt;
		}
		given = read_in_pieces(picture);
		return std::nullopt;
	};
	ReductionChoice choice;
	choice.colours = 16;
	std::string notice;
	EXPECT_EQ(reduce_for_palette(choice, &notice, source, write), std::nullopt);
	ASSERT_EQ(tables.size(), 2u);
	EXPECT_NE(tables[0], nullptr);
	EXPECT_EQ(tables[1], nullptr);
	EXPECT_EQ(given, stream);
	EXPECT_EQ(notice, "");
}
