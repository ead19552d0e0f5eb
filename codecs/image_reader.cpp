/*
 * Reads the signature block and hands the stream, now just past it, to the decoder that block
 * selects. Both MAKI variants share one decoder and differ only in the constant passed for their
 * XOR rows.
 */
#include "image_reader.h"

#include <cstring>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "mag_format.h"
#include "mag_reader.h"
#include "maki_format.h"
#include "maki_reader.h"

CodecResult read_image(BPositionIO* in, BPositionIO* out, const ReadChoices& choices,
	const WorkBufferSlot& workSlot)
{
	uint8 block[kSignatureBlockSize];
	HG_TRY(short_means(Reason::kEndsInSignature, read_exactly(in, block, sizeof block)));
	switch (maki_variant_letter(block)) {
		case 'a':
			return read_maki01(in, out, kMAKI01AXorRows, choices, workSlot);
		case 'b':
			return read_maki01(in, out, kMAKI01BXorRows, choices, workSlot);
	}
	// Any other letter result leaves the switch and is tested as MAG here.
	if (std::memcmp(block, kMAGSignature, kSignatureSize) == 0)
		return read_mag(in, out, block, choices, workSlot);
	return refused(Reason::kUnknownSignature);
}
