/*
 * Codes an image as a MAKI01 file, stage by stage. Pixels are XORed with an earlier row, nonzero
 * pairs are collected in raster order while a bit plane records where they stood, and the plane is
 * then cut into tiles for the two flag areas. Header, colours, flag A, flag B and pixel data are
 * joined last, once their sizes are known.
 */
#include "maki_encoder.h"

#include <algorithm>
#include <cstring>

#include "codecs/maki_format.h"
#include "kits/support/byte_order.h"

std::vector<uint8> encode_maki(const IndexedImage& image, char variant)
{
	const uint32 width = image.width, height = image.height;
	if (width % 16 != 0 || height % 4 != 0 || width > 0xFFFF || height > 0xFFFF
		|| image.palette.size() > kMAKIColourCount)
		return {};
	const size_t distance = size_t(variant == 'b' ? 4 : 2) * width;
	const size_t pixels = size_t(width) * height;

	// Each index XOR the one d rows up; a pair of zeros needs no byte.
	std::vector<uint8> values(pixels);
	// XORs the original indices, not earlier results; the first rows have nothing above them and
	// stay as they are.
	for (size_t i = 0; i < pixels; i++)
		values[i] = image.indices[i] ^ (i >= distance ? image.indices[i - distance] : 0);

	std::vector<uint8> pixelData;
	const size_t planeRow = width / 16;
	std::vector<uint8> plane(planeRow * height);
	for (size_t i = 0; i < pixels; i += 2) {
		uint8 pair = uint8(values[i] << 4 | values[i + 1]);
		if (pair == 0)
			continue;
		pixelData.push_back(pair);
		// One plane bit per pair, leftmost highest: i = 18 is pair 9, so byte 1, bit 0x40.
		plane[i / 16] |= uint8(0x80 >> (i / 2 % 8));
	}

	// One flag A bit per tile of 8 x 4; two flag B bytes for a tile with
	// any pair bit set.
	std::vector<uint8> flagA(pixels / 256), flagB;
	size_t tile = 0;
	for (uint32 band = 0; band < height / 4; band++)
		for (size_t block = 0; block < planeRow; block++)
			for (int shift = 4; shift >= 0; shift -= 4, tile++) {
				// A plane byte spans 16 pixels: the high nibble is the left tile's row, the low
				// nibble the right's.
				uint8 rows[4];
				for (int k = 0; k < 4; k++)
					rows[k] = (plane[(size_t(band) * 4 + k) * planeRow + block] >> shift) & 0x0F;
				if ((rows[0] | rows[1] | rows[2] | rows[3]) == 0)
					continue;
				flagA[tile / 8] |= uint8(0x80 >> (tile % 8));
				flagB.push_back(uint8(rows[0] << 4 | rows[1]));
				flagB.push_back(uint8(rows[2] << 4 | rows[3]));
			}

	// Area A fills up before B gets anything: 70000 bytes split into 65535 and 4465.
	const size_t pixelASize = std::min<size_t>(pixelData.size(), 0xFFFF);
	const size_t pixelBSize = pixelData.size() - pixelASize;
	if (flagB.size() > 0xFFFF || pixelBSize > 0xFFFF)
		return {};

	// The vector starts zeroed, so unused palette entries stay black.
	std::vector<uint8> file(kSignatureBlockSize + kMAKIHeaderSize + kMAKIColourTableSize);
	std::memcpy(file.data(), variant == 'b' ? kMAKI01BSignature : kMAKI01ASignature,
		kSignatureSize);
	std::memset(file.data() + kSignatureSize, ' ', kSignatureBlockSize - kSignatureSize);
	uint8* header = file.data() + kSignatureBlockSize;
	const uint16 fields[8] = {uint16(flagB.size()), uint16(pixelASize), uint16(pixelBSize), 0,
		0, 0, uint16(width), uint16(height)};
	for (int f = 0; f < 8; f++)
		store_be16(header + 2 * f, fields[f]);
	uint8* colours = header + kMAKIHeaderSize;
	for (size_t i = 0; i < image.palette.size(); i++) {
		const uint32 value = image.palette[i];
		// 0x123456 is stored as 34 12 56.
		colours[3 * i] = uint8(value >> 8);  // green, red, blue
		colours[3 * i + 1] = uint8(value >> 16);
		colours[3 * i + 2] = uint8(value);
	}
	file.insert(file.end(), flagA.begin(), flagA.end());
	file.insert(file.end(), flagB.begin(), flagB.end());
	file.insert(file.end(), pixelData.begin(), pixelData.end());
	return file;
}
