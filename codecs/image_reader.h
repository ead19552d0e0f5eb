// The decoder entry: a MAKI01 or MAG file into a bitmap stream, the
// branch chosen by the file's signature alone, whatever type the host
// reported.
#pragma once

#include "../kits/support/position_io.h"
#include "reason.h"
#include "translation_choices.h"
#include "work_buffer.h"

// The work buffer is allocated into workSlot, whose owner releases it
// whatever the outcome.
CodecResult read_image(BPositionIO* in, BPositionIO* out, const ReadChoices& choices,
	const WorkBufferSlot& workSlot);
