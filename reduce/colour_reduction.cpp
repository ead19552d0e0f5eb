#include "colour_reduction.h"

#include "../kits/support/try.h"
#include "channel_levels.h"
#include "colour_count.h"
#include "palette_chooser.h"

namespace {

// A picture that fits keeps its pixels; only its colours move onto the
// levels, as the machine shows them.
void round_to_levels(const PixelRows& rows, uint32 bits)
{
	for (uint32 y = 0; y < rows.height; y++) {
		uint8* pixel = rows.Row(y);
		for (uint32 x = 0; x < rows.width; x++, pixel += 4) {
			for (int channel = 0; channel < 3; channel++)
				pixel[channel] = on_level(pixel[channel], bits);
		}
	}
}

}  // namespace

status_t reduce_colours(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome)
{
	outcome->coloursBefore = count_colours(rows);
	outcome->coloursAfter = outcome->coloursBefore;
	const bool fits = outcome->coloursBefore <= choice.colours;
	if (!choice.adaptive || (!fits && !adaptive_palette_built())) {
		if (!fits)
			outcome->coloursAfter = 0;
		return B_OK;
	}
	if (fits) {
		if (choice.channelBits >= 8)
			return B_OK;
		round_to_levels(rows, choice.channelBits);
	} else {
		HG_TRY(reduce_with_palette(rows, choice));
	}
	outcome->coloursAfter = count_colours(rows);
	return B_OK;
}
