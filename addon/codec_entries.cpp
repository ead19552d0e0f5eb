#include "codec_entries.h"

#include "../codecs/image_reader.h"
#include "../codecs/mag_writer.h"
#include "../ui/settings.h"
#include "buffer_slots.h"
#include "codec_status.h"

status_t ReadMAKI(BPositionIO* in, BPositionIO* out, BMessage* /*ioExtension*/)
{
	ReadChoices choices;
	choices.correctAspect = rmode.load(std::memory_order_relaxed) > 0;
	return status_of(read_image(in, out, choices, WorkBufferSlot{&wb, work_buffer_limit()}));
}

status_t WriteMAKI(BPositionIO* in, BPositionIO* out, BMessage* /*ioExtension*/)
{
	WriteChoices choices;
	choices.colourLimit = wmode.load(std::memory_order_relaxed) == 0 ? 16 : 256;
	return status_of(write_mag(in, out, choices, WorkBufferSlot{&rb, work_buffer_limit()}));
}
