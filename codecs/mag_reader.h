// The MAG branch of the decoder entry: a MAG file into a bitmap stream.
#pragma once

#include "../kits/support/position_io.h"
#include "maki_format.h"
#include "reason.h"
#include "translation_choices.h"
#include "work_buffer.h"

// Goes on after the entry has read the signature block (the first 32
// bytes of the file) and found the MAG signature in it. The work buffer
// is allocated into workSlot, whose owner releases it.
CodecResult read_mag(BPositionIO* in, BPositionIO* out, const uint8 signatureBlock[kSignatureBlockSize],
	const ReadChoices& choices, const WorkBufferSlot& workSlot);
