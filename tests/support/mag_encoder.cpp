/*
 * Encodes an index image as a MAG file in memory. The image is placed in a wider coded area, each
 * unit of that area gets a flag that says either literal or copy, and the flags are then stored as
 * changes between rows, with pixel data for the literals alone. Area sizes must be final before
 * the offsets are computed, and the areas are written in the order those offsets assume.
 */
#include "mag_encoder.h"

#include <cstring>
#include <stdexcept>

#include "codecs/mag_format.h"
#include "kits/support/byte_order.h"

namespace {

// Adds at most one zero byte. In flag A the extra bits are clear, so they mark no change.
void pad_to_even(std::vector<uint8>* bytes)
{
	if (bytes->size() % 2 != 0)
		bytes->push_back(0);
}

}  // namespace

std::vector<uint8> encode_mag(const IndexImage& image, const MAGOptions& options,
	MAGLayoutOffsets* offsets)
{
	const size_t colours = options.colours256 ? 256 : 16;
	const int32 unitPixels = options.colours256 ? 2 : 4;
	// A unit takes two bytes of pixel data in either mode, and the coded area is aligned to two
	// units, so that each flag byte has a full pair.
	const int32 alignMask = options.colours256 ? 3 : 7;
	if (image.palette.size() > colours)
		throw std::invalid_argument("palette larger than the colour count");
	const int32 xEnd = options.xStart + image.width - 1;
	const int32 yEnd = options.yStart + image.height - 1;
	// With 16 colours, xStart 10 and width 5, xEnd is 14, the aligned start is 8, and (14 | 7) - 8
	// + 1 gives a coded width of 8.
	const int32 alignedStart = options.xStart & ~alignMask;
	const int32 width = (xEnd | alignMask) - alignedStart + 1;
	const int32 height = image.height;

	// The coded area: the image, index 0 around it.
	std::vector<uint8> plane(size_t(width) * size_t(height), 0);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < image.width; x++) {
			if (image.at(x, y) >= colours)
				throw std::invalid_argument("index beyond the colour count");
			plane[size_t(y) * size_t(width) + size_t(options.xStart - alignedStart + x)] =
				image.at(x, y);
		}
	}

	const int32 units = width / unitPixels;
	const size_t unitCount = size_t(units) * size_t(height);
	std::vector<uint8> flags = options.unitFlags;
	// Flags given by the caller skip the search, and nothing checks that their copies match the
	// image.
	if (flags.empty()) {
		flags.assign(unitCount, 0);
		for (int32 y = 0; y < height && !options.literalsOnly; y++) {
			for (int32 u = 0; u < units; u++) {
				const int64 at = int64(y) * width + int64(u) * unitPixels;
				// The lowest matching code wins; a unit without a match keeps 0 and becomes a
				// literal.
				for (uint8 n = 1; n < 16; n++) {
					const int64 source = at + int64(mag_dy[n]) * width + int64(mag_dx[n]) * unitPixels;
					// Row and column are checked apart because the plane is one run: a source one
					// unit left of column 0 would otherwise land on the end of the row above.
					const bool inside = options.copiesAcrossRows
						? source >= 0 : u + mag_dx[n] >= 0 && y + mag_dy[n] >= 0;
					if (inside && std::memcmp(&plane[size_t(at)], &plane[size_t(source)],
							size_t(unitPixels)) == 0) {
						flags[size_t(y) * size_t(units) + size_t(u)] = n;
						break;
					}
				}
			}
		}
	} else if (flags.size() != unitCount) {
		throw std::invalid_argument("one unit flag per unit");
	}

	// Flag bytes pair the units of a row; what is stored is their change
	// from the row above, in flag B, marked by a bit in flag A.
	const int32 columns = units / 2;
	// The row above the first counts as all zeros, so the first row stores its nonzero flag bytes
	// unchanged.
	std::vector<uint8> above(size_t(columns), 0);
	std::vector<uint8> flagA((size_t(columns) * size_t(height) + 7) / 8, 0);
	std::vector<uint8> flagB, pixels;
	size_t bit = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 j = 0; j < columns; j++, bit++) {
			const uint8* pair = &flags[size_t(y) * size_t(units) + size_t(2 * j)];
			const uint8 flagByte = uint8(pair[0] << 4 | pair[1]);
			if (flagByte != above[size_t(j)]) {
				// Bits run from the top of each byte, and on across rows without a break: bit 10
				// is 0x20 in byte 1.
				flagA[bit / 8] |= uint8(0x80 >> (bit % 8));
				// With 0x12 above and 0x13 now, 0x01 is stored; a reader gets 0x13 back by XOR
				// with the byte above. A stored byte is never 0, since equal bytes are skipped.
				flagB.push_back(flagByte ^ above[size_t(j)]);
				above[size_t(j)] = flagByte;
			}
		}
		for (int32 u = 0; u < units; u++) {
			if (flags[size_t(y) * size_t(units) + size_t(u)] != 0)
				continue;
			const uint8* unit = &plane[size_t(y) * size_t(width) + size_t(u * unitPixels)];
			if (options.colours256) {
				pixels.push_back(unit[0]);
				pixels.push_back(unit[1]);
			} else {
				// The left index goes into the high nibble: 3 and 10 make 0x3A.
				pixels.push_back(uint8(unit[0] << 4 | unit[1]));
				pixels.push_back(uint8(unit[2] << 4 | unit[3]));
			}
		}
	}
	pad_to_even(&flagA);
	pad_to_even(&flagB);
	// This comes after the padding so that the requested length is exact, and before the offsets
	// so that they follow it.
	if (options.flagABytes)
		flagA.resize(*options.flagABytes, 0);

	std::vector<uint8> file(kSignatureSize);
	std::memcpy(file.data(), kMAGSignature, kSignatureSize);
	// Adding blanks before cutting gives exactly 4 characters for shorter and longer names alike:
	// AB gets two blanks.
	std::string machine = (options.machineName + "    ").substr(0, 4);
	std::string user = (options.userName + std::string(19, ' ')).substr(0, 19);
	file.insert(file.end(), machine.begin(), machine.end());
	file.insert(file.end(), user.begin(), user.end());
	// A reader would take the first terminator as the end of the comment and look for the header
	// too early.
	if (options.comment.find(char(kCommentTerminator)) != std::string::npos)
		throw std::invalid_argument("a comment holds no terminator");
	file.insert(file.end(), options.comment.begin(), options.comment.end());
	file.push_back(kCommentTerminator);

	MAGLayoutOffsets layout;
	layout.header = file.size();
	layout.codedWidth = uint32(width);
	// The gaps are part of the offsets, so a reader that goes by the header skips the filler.
	layout.flagAOffset = uint32(kMAGHeaderSize + 3 * colours) + options.gapBeforeFlagA;
	layout.flagBOffset = layout.flagAOffset + uint32(flagA.size()) + options.gapBeforeFlagB;
	layout.flagBSize = uint32(flagB.size());
	layout.pixelOffset = layout.flagBOffset + layout.flagBSize + options.gapBeforePixels;
	layout.pixelSize = uint32(pixels.size());

	uint8 header[kMAGHeaderSize] = {};
	header[kMAGScreenModeField] = uint8((options.colours256 ? kScreenMode256Colors : 0)
		| (options.lines200 ? kScreenMode200Lines : 0));
	store_le16(header + kMAGXStartField, options.xStart);
	store_le16(header + kMAGYStartField, options.yStart);
	store_le16(header + kMAGXEndField, uint16(xEnd));
	store_le16(header + kMAGYEndField, uint16(yEnd));
	store_le32(header + kMAGFlagAOffsetField, layout.flagAOffset);
	store_le32(header + kMAGFlagBOffsetField, layout.flagBOffset);
	// Only the stored field changes here; pixelOffset was computed from the true size.
	store_le32(header + kMAGFlagBSizeField, options.storedFlagBSize.value_or(layout.flagBSize));
	store_le32(header + kMAGPixelOffsetField, layout.pixelOffset);
	store_le32(header + kMAGPixelSizeField, layout.pixelSize);
	file.insert(file.end(), header, header + sizeof header);
	// A shorter palette is filled up with black, because flagAOffset counts on a table of full
	// length.
	for (size_t i = 0; i < colours; i++) {
		const RGB colour = i < image.palette.size() ? image.palette[i] : RGB{};
		file.insert(file.end(), {colour.green, colour.red, colour.blue});
	}
	// Filler that would decode to garbage if a reader took it for data.
	auto gap = [&file](uint32 size) { file.insert(file.end(), size, uint8(0xA5)); };
	gap(options.gapBeforeFlagA);
	file.insert(file.end(), flagA.begin(), flagA.end());
	gap(options.gapBeforeFlagB);
	file.insert(file.end(), flagB.begin(), flagB.end());
	gap(options.gapBeforePixels);
	file.insert(file.end(), pixels.begin(), pixels.end());
	if (offsets != nullptr)
		*offsets = layout;
	return file;
}
