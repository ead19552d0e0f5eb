#include "host/pipeline/palette_preparation.h"

std::optional<std::string> prepare_palette(MemoryIO& bitmap, const ReductionChoice& choice,
	std::string* notice)
{
	std::optional<PixelRows> rows = pixel_rows_of_stream(bitmap.Contents());
	if (!rows)
		return std::string("the header is malformed");
	ReductionOutcome outcome;
	if (status_t status = reduce_colours(*rows, choice, &outcome); status != B_OK)
		return std::string(status == B_NO_MEMORY ? "out of memory" : "its colours cannot be reduced");
	if (notice == nullptr || !outcome.Lost())
		return std::nullopt;
	*notice = std::to_string(outcome.coloursBefore) + " colours reduced to ";
	// The writer's own palettes, for pictures left to it.
	if (outcome.coloursAfter == 0)
		*notice += "the fixed palette of " + std::string(choice.colours > 16 ? "216" : "8");
	else
		*notice += std::to_string(outcome.coloursAfter);
	return std::nullopt;
}
