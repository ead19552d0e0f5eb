// Any bytes translated from 'bits' into MAG, under the write setting of
// bit 0 of the last byte and then under the other one. Whatever the
// writer accepts comes out as a MAG file of the colour count the setting
// allows, which Identify recognises and the reader reads back with the
// image's own integer bounds. With a record made of the input's last
// bytes, the file is the same but for its prologue and 200-line flag,
// which hold the record as the writer makes it of those texts.
#include <cmath>
#include <cstring>
#include <string>

#include "addon/exports.h"
#include "codecs/image_record.h"
#include "codecs/mag_record.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "fuzz_addon.h"
#include "ui/settings.h"

namespace {

void check_written_file(const WatchedIO& mag, const TranslatorBitmap& source, int8 mode)
{
	const std::vector<uint8>& file = mag.Contents();
	WatchedIO in(file.data(), file.size());
	translator_info info;
	HG_FUZZ_CHECK(Identify(&in, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP) == B_OK);
	HG_FUZZ_CHECK(info.type == four_cc("MAG "));
	const bool has256 = file.size() > 35 && (file[35] & 0x80) != 0;
	HG_FUZZ_CHECK(mode != 0 || !has256);

	WatchedIO bitmap;
	rmode = 0;
	HG_FUZZ_CHECK(fuzz_translate(file.data(), file.size(), four_cc("MAG "),
		B_TRANSLATOR_BITMAP, &bitmap) == B_OK);
	rmode = 1;
	const TranslatorBitmap header = check_bitmap_stream(bitmap);
	HG_FUZZ_CHECK(header.bounds.left == std::trunc(source.bounds.left));
	HG_FUZZ_CHECK(header.bounds.top == std::trunc(source.bounds.top));
	HG_FUZZ_CHECK(header.bounds.right == std::trunc(source.bounds.right));
	HG_FUZZ_CHECK(header.bounds.bottom == std::trunc(source.bounds.bottom));
}

// The record given, of the input's last bytes: a user name of up to 32,
// a comment of up to 96 and a machine of up to 6, in whatever encoding
// they happen to be; a message holds a text up to its first NUL.
PictureRecord record_of_bytes(const uint8_t* data, size_t size)
{
	auto text = [&](size_t length) {
		length = std::min(length, size);
		size -= length;
		const std::string bytes(reinterpret_cast<const char*>(data) + size, length);
		return std::string(bytes.c_str());
	};
	PictureRecord record;
	record.author = text(32);
	record.comment = text(96);
	record.machine = text(6);
	if (size > 0 && (data[size - 1] & 1) != 0)
		record.pixelHeight = 2;
	return record;
}

void check_recorded_file(const WatchedIO& recorded, const WatchedIO& plain,
	const PictureRecord& given)
{
	const MAGRecord expected = mag_record_from_utf8(given.author, given.comment,
		given.pixelHeight == 2);
	WatchedIO in(recorded.Contents().data(), recorded.Contents().size());
	ImageRecord record;
	HG_FUZZ_CHECK(succeeded(read_image_record(&in, &record)));
	std::string userName = expected.userName.value_or("Halvorengraphe v002");
	userName.resize(19, ' ');
	HG_FUZZ_CHECK(record.userName == userName);
	HG_FUZZ_CHECK(record.comment == expected.comment);
	std::string machine = mag_machine_name(given.machine).value_or("BeOS");
	machine.resize(4, ' ');
	HG_FUZZ_CHECK(record.machineName == machine);
	HG_FUZZ_CHECK(record.has200LineFlag == expected.lines200);
	// Past the prologues, the files differ in the 200-line flag alone.
	const std::vector<uint8>& a = recorded.Contents();
	const std::vector<uint8>& b = plain.Contents();
	const size_t prologueA = 32 + record.comment.size();
	HG_FUZZ_CHECK(a.size() - prologueA == b.size() - 32);
	std::vector<uint8> rest(a.begin() + std::ptrdiff_t(prologueA), a.end());
	rest[3] &= 0xFE;
	HG_FUZZ_CHECK(std::memcmp(rest.data(), b.data() + 32, rest.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const int8 first = int8(setting_byte(data, size) & 1);
	for (int8 mode : {first, int8(1 - first)}) {
		wmode = mode;
		WatchedIO mag;
		status_t status = fuzz_translate(data, size, B_TRANSLATOR_BITMAP, four_cc("MAG "), &mag);
		HG_FUZZ_CHECK(status <= B_OK);
		if (status == B_OK)
			check_written_file(mag, bitmap_header_from_bytes(data), mode);
		if (mode != first)
			continue;
		const PictureRecord given = record_of_bytes(data, size);
		BMessage message;
		add_picture_record(given, &message);
		WatchedIO recorded;
		HG_FUZZ_CHECK(fuzz_translate(data, size, B_TRANSLATOR_BITMAP, four_cc("MAG "), &recorded,
			&message) == status);
		if (status == B_OK)
			check_recorded_file(recorded, mag, given);
	}
	wmode = 1;
	return 0;
}
