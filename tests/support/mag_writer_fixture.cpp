#include "mag_writer_fixture.h"

#include "addon/exports.h"
#include "kits/support/byte_order.h"
#include "ui/settings.h"

ScopedWriteMode::ScopedWriteMode(int8 mode)
{
	wmode = mode;
}

ScopedWriteMode::~ScopedWriteMode()
{
	wmode = 1;
}

status_t translate_to_mag(BPositionIO* in, BPositionIO* out)
{
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	return Translate(in, &info, nullptr, four_cc("MAG "), out);
}

std::vector<uint8> mag_file_of(const std::vector<uint8>& bitmapStream, int8 mode)
{
	ScopedWriteMode setting(mode);
	MemoryIO in(bitmapStream), out;
	if (translate_to_mag(&in, &out) != B_OK)
		return {};
	return out.Contents();
}

std::vector<uint8> mag_file_of(const BitmapImage& image, int8 mode)
{
	return mag_file_of(bitmap_stream(image), mode);
}

MAGFileFields mag_fields_of(const std::vector<uint8>& file)
{
	MAGFileFields fields;
	if (file.size() < 64)
		return fields;
	const uint8* header = file.data() + 32;
	fields.screenMode = header[3];
	fields.xStart = load_le16(header + 4);
	fields.yStart = load_le16(header + 6);
	fields.xEnd = load_le16(header + 8);
	fields.yEnd = load_le16(header + 10);
	fields.flagAOffset = load_le32(header + 12);
	fields.flagBOffset = load_le32(header + 16);
	fields.flagBSize = load_le32(header + 20);
	fields.pixelOffset = load_le32(header + 24);
	fields.pixelSize = load_le32(header + 28);
	return fields;
}
