/*
 * Encodes an index image as a MAKI01 file in memory. Indices are XORed with rows above, which
 * turns vertical repeats into zeros; pairs of zeros are then dropped from the pixel data, and
 * tiles without any set pair are dropped from flag B. Each stage reads the finished plane of the
 * stage before, and the header is filled in once the sizes are known.
 */
#include "maki_encoder.h"

#include <cstring>
#include <stdexcept>

#include "codecs/maki_format.h"
#include "kits/support/byte_order.h"

namespace {

constexpr int32 kBlockWidth = 16;
constexpr int32 kBandHeight = 4;

// For values from 0 up: 17 in steps of 16 gives 32, while 16 stays 16.
int32 round_up(int32 value, int32 step) { return (value + step - 1) / step * step; }

}  // namespace

std::vector<uint8> encode_maki(const IndexImage& image, const MAKIOptions& options,
	MAKILayoutOffsets* offsets)
{
	const int32 width = round_up(image.width, kBlockWidth);
	const int32 height = round_up(image.height, kBandHeight);
	const int32 xorRows = options.variant == MAKIVariant::k01A ? 2 : 4;
	if (image.palette.size() > 16)
		throw std::invalid_argument("MAKI images have at most 16 colours");

	// The coded values: each index XOR the index xorRows rows above.
	std::vector<uint8> plane(size_t(width) * size_t(height), 0);
	for (int32 y = 0; y < image.height; y++) {
		for (int32 x = 0; x < image.width; x++) {
			if (image.at(x, y) > 15)
				throw std::invalid_argument("MAKI indices have 4 bits");
			plane[size_t(y) * size_t(width) + size_t(x)] = image.at(x, y);
		}
	}
	std::vector<uint8> values(plane);
	// The XOR reads plane, not values, so each index meets the original one above it. The first
	// xorRows rows have nothing above and stay as they are.
	for (size_t i = size_t(xorRows) * size_t(width); i < values.size(); i++)
		values[i] = plane[i] ^ plane[i - size_t(xorRows) * size_t(width)];

	// The flag plane (a bit per pair whose values are not both 0) and the
	// pixel data, a byte per set bit.
	const int32 blocks = width / kBlockWidth;
	// A block of 16 pixels has 8 pairs, so one byte holds a block's flags for one row.
	std::vector<uint8> flagPlane(size_t(blocks) * size_t(height), 0);
	std::vector<uint8> pixels;
	for (int32 y = 0; y < height; y++) {
		for (int32 pair = 0; pair < width / 2; pair++) {
			const uint8 left = values[size_t(y) * size_t(width) + size_t(2 * pair)];
			const uint8 right = values[size_t(y) * size_t(width) + size_t(2 * pair + 1)];
			if (left == 0 && right == 0)
				continue;
			// Pair 10 sets 0x20 in byte 1 of its row.
			flagPlane[size_t(y) * size_t(blocks) + size_t(pair / 8)] |= uint8(0x80 >> (pair % 8));
			pixels.push_back(uint8(left << 4 | right));
		}
	}

	// Flag A: a bit per tile whose 16 pair bits are not all 0, band by
	// band, left tile before right; flag B: the tile's nibbles, two rows a
	// byte.
	const size_t tiles = size_t(blocks) * 2 * size_t(height / kBandHeight);
	std::vector<uint8> flagA((tiles + 7) / 8, 0);
	std::vector<uint8> flagB;
	size_t tile = 0;
	for (int32 band = 0; band < height / kBandHeight; band++) {
		for (int32 block = 0; block < blocks; block++) {
			// The tile number advances in the loop header, so an empty tile skipped by continue
			// still uses up its bit.
			for (int32 side = 0; side < 2; side++, tile++) {
				uint8 nibbles[kBandHeight];
				for (int32 row = 0; row < kBandHeight; row++) {
					const uint8 byte = flagPlane[size_t(band * kBandHeight + row) * size_t(blocks)
						+ size_t(block)];
					// The high nibble holds the block's four left pairs, the low nibble the four
					// right ones.
					nibbles[row] = side == 0 ? uint8(byte >> 4) : uint8(byte & 0x0F);
				}
				if ((nibbles[0] | nibbles[1] | nibbles[2] | nibbles[3]) == 0)
					continue;
				flagA[tile / 8] |= uint8(0x80 >> (tile % 8));
				// Nibbles 1, 0, 8, 0 become 0x10 and 0x80, so each stored tile adds exactly two
				// bytes.
				flagB.push_back(uint8(nibbles[0] << 4 | nibbles[1]));
				flagB.push_back(uint8(nibbles[2] << 4 | nibbles[3]));
			}
		}
	}

	// The pixel data goes into two parts of about half each.
	const size_t pixelB = pixels.size() / 2;
	// An odd byte goes to pixel A: 7 bytes split into 4 and 3. Pixel B is never the larger, so the
	// check of pixelA covers both.
	const size_t pixelA = pixels.size() - pixelB;
	if (flagB.size() > 0xFFFF || pixelA > 0xFFFF)
		throw std::invalid_argument("too much data for a MAKI01 header");

	// 32 bytes of text, a 16-byte header and 48 bytes of colours; colours that the palette lacks
	// stay black from the zero fill.
	std::vector<uint8> file(96, 0);
	const char* signature = options.variant == MAKIVariant::k01A ? "MAKI01A " : "MAKI01B ";
	std::memcpy(file.data(), signature, 8);
	std::memcpy(file.data() + 8, "test file by the suite  ", 24);
	uint8* header = file.data() + 32;
	store_be16(header + kMAKIFlagBSizeField, uint16(flagB.size()));
	store_be16(header + kMAKIPixelASizeField, uint16(pixelA));
	store_be16(header + kMAKIPixelBSizeField, uint16(pixelB));
	store_be16(header + kMAKIExtFlagsField, options.lines200 ? 1 : 0);
	store_be16(header + kMAKIXStartField, options.xStart);
	store_be16(header + kMAKIYStartField, options.yStart);
	// The end comes from the true width, not the rounded one, so the padding lies outside the
	// stated bounds.
	store_be16(header + kMAKIXEndField, uint16(options.xStart + image.width));
	store_be16(header + kMAKIYEndField, uint16(options.yStart + image.height));
	for (size_t i = 0; i < image.palette.size(); i++) {
		uint8* entry = file.data() + 48 + 3 * i;
		entry[0] = image.palette[i].green;
		entry[1] = image.palette[i].red;
		entry[2] = image.palette[i].blue;
	}
	// The defaults for header and flagA, 32 and 96, already match the fixed part built above.
	MAKILayoutOffsets layout;
	file.insert(file.end(), flagA.begin(), flagA.end());
	layout.flagB = file.size();
	file.insert(file.end(), flagB.begin(), flagB.end());
	layout.pixels = file.size();
	file.insert(file.end(), pixels.begin(), pixels.end());
	layout.end = file.size();
	if (offsets != nullptr)
		*offsets = layout;
	return file;
}
