#include "codec_entries.h"

#include <new>

#include "../codecs/image_reader.h"
#include "../codecs/mag_writer.h"
#include "../kits/translation/picture_record.h"
#include "../ui/settings.h"
#include "buffer_slots.h"
#include "codec_status.h"

status_t ReadMAKI(BPositionIO* in, BPositionIO* out, BMessage* /*ioExtension*/)
{
	ReadChoices choices;
	choices.correctAspect = rmode.load(std::memory_order_relaxed) > 0;
	return status_of(read_image(in, out, choices, WorkBufferSlot{&wb, work_buffer_limit()}));
}

// The host may hand over the record of the picture's own file, which the
// MAG file then keeps: its user name, comment and 200-line flag.
status_t WriteMAKI(BPositionIO* in, BPositionIO* out, BMessage* ioExtension)
{
	WriteChoices choices;
	choices.colourLimit = wmode.load(std::memory_order_relaxed) == 0 ? 16 : 256;
	try {
		const PictureRecord picture = picture_record_from_message(ioExtension);
		const MAGRecord record = mag_record_from_utf8(picture.author, picture.comment,
			picture.pixelHeight == 2 * picture.pixelWidth);
		return status_of(write_mag(in, out, choices, WorkBufferSlot{&rb, work_buffer_limit()},
			record));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}
