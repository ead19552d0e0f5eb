// Any bytes translated into 'bits', reported as 'MAKI' or as 'MAG ' (bit 1
// of the last byte) and read first with the read setting of bit 0, then
// with the other one. Each result is a well-formed bitmap stream or an
// error; whatever Translate can read, Identify recognises; and the two
// settings agree: with aspect correction every row of the plain result
// comes twice, or nothing changes. The decoder's own reason maps to the
// status Translate gave, and a file whose record cannot be read is refused
// by the decoder for the same reason. A host that asks for the record
// gets the same translation, told the record the file's own reading gives.
#include <cstring>
#include <string>

#include "addon/codec_status.h"
#include "addon/exports.h"
#include "codecs/image_record.h"
#include "fuzz_addon.h"
#include "ui/settings.h"

namespace {

bool rows_doubled(const WatchedIO& plain, const TranslatorBitmap& plainHeader,
	const WatchedIO& doubled, const TranslatorBitmap& doubledHeader)
{
	if (doubledHeader.bounds.left != plainHeader.bounds.left
		|| doubledHeader.bounds.right != plainHeader.bounds.right
		|| doubledHeader.bounds.top != 2 * plainHeader.bounds.top
		|| doubledHeader.bounds.bottom != 2 * plainHeader.bounds.bottom + 1)
		return false;
	const size_t rowBytes = plainHeader.rowBytes;
	const uint8* plainRows = plain.Contents().data() + kBitmapHeaderSize;
	const uint8* doubledRows = doubled.Contents().data() + kBitmapHeaderSize;
	for (size_t row = 0; row < plainHeader.dataSize / rowBytes; row++) {
		const uint8* source = plainRows + row * rowBytes;
		if (std::memcmp(doubledRows + 2 * row * rowBytes, source, rowBytes) != 0
			|| std::memcmp(doubledRows + (2 * row + 1) * rowBytes, source, rowBytes) != 0)
			return false;
	}
	return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint8 setting = setting_byte(data, size);
	const uint32 inType = (setting & 2) ? four_cc("MAG ") : four_cc("MAKI");
	const int8 first = int8(setting & 1);

	WatchedIO outputs[2];  // by read setting
	status_t results[2];
	CodecResult reasons[2];
	for (int8 mode : {first, int8(1 - first)}) {
		rmode = mode;
		results[mode] = fuzz_translate(data, size, inType, B_TRANSLATOR_BITMAP, &outputs[mode]);
		HG_FUZZ_CHECK(results[mode] <= B_OK);
		ReadChoices choices;
		choices.correctAspect = mode > 0;
		WatchedIO direct;
		reasons[mode] = fuzz_read_with_codec(data, size, choices, &direct);
		HG_FUZZ_CHECK(status_of(reasons[mode]) == results[mode]);
		HG_FUZZ_CHECK(direct.Contents() == outputs[mode].Contents());
	}
	rmode = 1;

	WatchedIO recordInput(data, size);
	ImageRecord record;
	const CodecResult recorded = read_image_record(&recordInput, &record);
	HG_FUZZ_CHECK(succeeded(recorded) || reasons[0] == recorded);

	rmode = first;
	BMessage told;
	WatchedIO withRecord;
	HG_FUZZ_CHECK(fuzz_translate(data, size, inType, B_TRANSLATOR_BITMAP, &withRecord, &told)
		== results[first]);
	HG_FUZZ_CHECK(withRecord.Contents() == outputs[first].Contents());
	rmode = 1;
	if (succeeded(recorded) && record.comment.size() < (size_t(1) << 20)) {
		const PictureRecord expected = picture_record_of(record,
			first > 0 && record.has200LineFlag);
		const PictureRecord got = picture_record_from_message(&told);
		// A message's text ends at a NUL, which a file's text may hold.
		auto told_as = [](const std::string& text) { return std::string(text.c_str()); };
		HG_FUZZ_CHECK(got.author == told_as(expected.author)
			&& got.comment == told_as(expected.comment) && got.machine == told_as(expected.machine)
			&& got.pixelHeight == expected.pixelHeight);
	}

	if (results[0] != B_OK || results[1] != B_OK) {
		// Aspect correction may refuse doubled bounds that 16 bits cannot
		// hold; nothing else tells the two settings apart.
		HG_FUZZ_CHECK(results[0] == results[1] || results[1] == B_NO_TRANSLATOR);
		return 0;
	}
	const TranslatorBitmap plain = check_bitmap_stream(outputs[0]);
	const TranslatorBitmap corrected = check_bitmap_stream(outputs[1]);
	check_reader_pixels(outputs[0]);
	HG_FUZZ_CHECK(outputs[0].Contents() == outputs[1].Contents()
		|| rows_doubled(outputs[0], plain, outputs[1], corrected));

	WatchedIO in(data, size);
	translator_info info;
	HG_FUZZ_CHECK(Identify(&in, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP) == B_OK);
	const bool isMAG = std::memcmp(data, "MAKI02  ", 8) == 0;
	HG_FUZZ_CHECK(info.type == (isMAG ? four_cc("MAG ") : four_cc("MAKI")));
	return 0;
}
