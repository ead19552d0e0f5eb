#include "host/pipeline/record_message.h"

#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "codecs/mag_record.h"

namespace {

// Against its width, a bitmap whose rows were doubled is twice as tall as
// the stored picture; one that was only scaled or shrunk is as tall.
bool rows_doubled(const StoredRecord& record, const TranslatorBitmap& bitmap)
{
	const std::optional<BitmapGeometry> geometry = bounds_geometry(bitmap.bounds);
	if (!geometry)
		return false;
	const double width = geometry->width;
	const double height = geometry->height;
	const double stretch = (height / width) / (double(record.Height()) / record.Width());
	return stretch > 1.5;
}

}  // namespace

BMessage record_message(const StoredRecord& record, const TranslatorBitmap& bitmap)
{
	BMessage message;
	add_picture_record(picture_record_from_stored(record.userName, record.comment.value_or(""),
						   record.machineName, record.lines200 && !rows_doubled(record, bitmap)),
		&message);
	return message;
}
