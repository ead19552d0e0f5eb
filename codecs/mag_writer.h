// The encoder entry: a bitmap stream into a MAG file.
#pragma once

#include "../kits/support/position_io.h"
#include "mag_encoding.h"
#include "mag_indexed.h"
#include "reason.h"
#include "translation_choices.h"
#include "work_buffer.h"

// The work buffer is allocated into workSlot, whose owner releases it
// whatever the outcome. The file records what record holds. The stream
// holds B_RGB32 pixels, or, when indexed gives its colour table, B_CMAP8
// indices into that table.
CodecResult write_mag(BPositionIO* in, BPositionIO* out, const WriteChoices& choices,
	const WorkBufferSlot& workSlot, const MAGRecord& record = {},
	const IndexedColours* indexed = nullptr);
