/*
 * Lays out MAKI01 and MAG files by joining the given parts in file order behind a header made from
 * their sizes. The MAKI header stores sizes only, so its areas are found by their order, while the
 * MAG header also stores offsets, which have to agree with the order of the appends.
 */
#include "layout_builders.h"

#include <cstring>

#include "kits/support/byte_order.h"

namespace {

void append(std::vector<uint8>& file, const std::vector<uint8>& part)
{
	file.insert(file.end(), part.begin(), part.end());
}

}  // namespace

std::vector<uint8> maki_file(const MAKILayout& layout)
{
	std::vector<uint8> file(32, ' ');
	std::memcpy(file.data(), layout.variant == 'B' ? "MAKI01B " : "MAKI01A ", 8);
	// The sizes are cut to 16 bits. A pixelASize beyond the pixel data wraps the next field: 10
	// bytes with 12 claimed gives 65534.
	const uint16 fields[8] = {uint16(layout.flagB.size()), uint16(layout.pixelASize),
		uint16(layout.pixels.size() - layout.pixelASize), layout.extFlags, layout.xStart,
		layout.yStart, layout.xEnd, layout.yEnd};
	for (uint16 field : fields) {
		// MAKI fields are big-endian, so 400 is stored as 01 90; the MAG header below is
		// little-endian.
		file.push_back(uint8(field >> 8));
		file.push_back(uint8(field));
	}
	append(file, layout.colours);
	append(file, layout.flagA);
	append(file, layout.flagB);
	append(file, layout.pixels);
	return file;
}

std::vector<uint8> mag_file(const MAGLayout& layout)
{
	std::vector<uint8> file;
	// 8 + 4 + 19 characters, 31 bytes before the comment.
	const std::string prologue = std::string("MAKI02  ") + "TEST" + "layout builder     ";
	file.assign(prologue.begin(), prologue.end());
	file.insert(file.end(), layout.comment.begin(), layout.comment.end());
	file.push_back(0x1A);

	std::vector<uint8> colours = layout.colours;
	if (colours.empty())
		colours.resize((layout.screenMode & 0x80) ? 3 * 256 : 3 * 16);
	// Offsets count from the start of the header, not of the file: with 16 colours flag A lies at
	// 32 + 48 = 80, whatever the comment's length.
	const uint32 flagAOffset = uint32(32 + colours.size());
	const uint32 flagBOffset = uint32(flagAOffset + layout.flagA.size());
	const uint32 pixelOffset = uint32(flagBOffset + layout.flagB.size());
	uint8 header[32] = {};
	header[3] = layout.screenMode;
	store_le16(header + 4, layout.xStart);
	store_le16(header + 6, layout.yStart);
	store_le16(header + 8, layout.xEnd);
	store_le16(header + 10, layout.yEnd);
	store_le32(header + 12, flagAOffset);
	store_le32(header + 16, flagBOffset);
	store_le32(header + 20, uint32(layout.flagB.size()));
	store_le32(header + 24, pixelOffset);
	store_le32(header + 28, uint32(layout.pixels.size()));
	file.insert(file.end(), header, header + 32);
	append(file, colours);
	append(file, layout.flagA);
	append(file, layout.flagB);
	append(file, layout.pixels);
	return file;
}
