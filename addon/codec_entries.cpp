#include "codec_entries.h"

#include <algorithm>
#include <new>
#include <optional>

#include "../codecs/image_reader.h"
#include "../codecs/image_record.h"
#include "../codecs/mag_writer.h"
#include "../kits/app/message.h"
#include "../kits/translation/picture_record.h"
#include "../kits/translation/translation_defs.h"
#include "../ui/settings.h"
#include "buffer_slots.h"
#include "codec_status.h"
#include "record_capture.h"

namespace {

// A prologue longer than this (a comment may be of any length) tells no
// record, as the PNG translator passes over such texts.
constexpr size_t kLongestPrologue = (size_t(1) << 20) + 64;

// The smaller of the add-on's own bound on a work buffer and the host's,
// when it gives one.
uint64 work_buffer_bound(const BMessage* ioExtension)
{
	int64 asked = 0;
	if (ioExtension != nullptr && ioExtension->FindInt64(kWorkBufferLimitField, &asked) == B_OK
		&& asked >= 0)
		return std::min(work_buffer_limit(), uint64(asked));
	return work_buffer_limit();
}

}  // namespace

// A host that hands over a message learns the file's record in it, and
// why the reading failed when it did.
status_t ReadMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension)
{
	ReadChoices choices;
	choices.correctAspect = rmode.load(std::memory_order_relaxed) > 0;
	const WorkBufferSlot slot{&wb, work_buffer_bound(ioExtension)};
	if (ioExtension == nullptr)
		return status_of(read_image(in, out, choices, slot));
	try {
		RecordCapture capture(in, kLongestPrologue);
		const CodecResult result = read_image(&capture, out, choices, slot);
		// What the file records, as far as the reader read it.
		if (const std::optional<ImageRecord>& record = capture.Record())
			add_picture_record(picture_record_of(*record,
				doubling_decision(choices, record->has200LineFlag)), ioExtension);
		if (!succeeded(result))
			ioExtension->AddString(kFailureReasonField, reason_text(result.reason));
		return status_of(result);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

namespace {

// The colour table of an indexed stream, when the host gives one.
std::optional<IndexedColours> colour_table_of(const BMessage* ioExtension)
{
	const void* data = nullptr;
	size_t size = 0;
	if (ioExtension == nullptr
		|| ioExtension->FindData(B_TRANSLATOR_EXT_COLOUR_TABLE, B_RAW_TYPE, 0, &data, &size) != B_OK
		|| size == 0 || size % 4 != 0 || size > 4 * kMAGMaxColours)
		return std::nullopt;
	return IndexedColours{static_cast<const uint32*>(data), uint32(size / 4)};
}

}  // namespace

// The host may hand over the record of the picture's own file, which the
// MAG file then keeps: its user name, comment and 200-line flag.
status_t WriteMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension)
{
	WriteChoices choices;
	choices.colourLimit = wmode.load(std::memory_order_relaxed) == 0 ? 16 : 256;
	try {
		const PictureRecord picture = picture_record_from_message(ioExtension);
		MAGRecord record = mag_record_from_utf8(picture.author, picture.comment,
			picture.pixelHeight == 2 * picture.pixelWidth);
		record.machineName = mag_machine_name(picture.machine);
		const std::optional<IndexedColours> indexed = colour_table_of(ioExtension);
		return status_of(write_mag(in, out, choices, WorkBufferSlot{&rb, work_buffer_limit()},
			record, indexed ? &*indexed : nullptr));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}
