// The MAKI01 branch of the decoder entry: a MAKI01A or MAKI01B file into
// a bitmap stream.
#pragma once

#include "../kits/support/position_io.h"
#include "reason.h"
#include "translation_choices.h"
#include "work_buffer.h"

// Goes on after the entry has read the signature block (the first 32
// bytes of the file) and found a MAKI01 signature in it; xorRows is the
// variant's XOR distance. The work buffer is allocated into workSlot,
// whose owner releases it.
CodecResult read_maki01(BPositionIO* in, BPositionIO* out, uint32 xorRows,
	const ReadChoices& choices, const WorkBufferSlot& workSlot);
