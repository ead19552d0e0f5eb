// Reducing a picture to the colours a palette file holds, before a writer
// that keeps colours only up to that count receives it: a palette chosen
// for the picture, and every pixel mapped to it, by Floyd–Steinberg
// dithering or to the nearest entry. The same picture and choice always
// give the same pixels.
#pragma once

#include <optional>
#include <string>

#include "indexed_rows.h"
#include "pixel_rows.h"

struct ReductionChoice {
	uint32 colours = 256;   // the most the file holds, 2 to 256
	bool adaptive = true;   // false: the picture stays as it is (colours only counted)
	bool dither = true;     // Floyd–Steinberg; otherwise each pixel takes the nearest entry
	// 8 keeps every colour; fewer puts each channel on 2^bits evenly
	// spaced levels, as a machine whose palette holds that many shows it.
	uint32 channelBits = 8;
};

struct ReductionOutcome {
	uint32 coloursBefore = 0;
	// The colours left; 0 when a picture of too many colours was left as
	// it was (no adaptive palette chosen, or none built in).
	uint32 coloursAfter = 0;

	bool Lost() const { return coloursAfter < coloursBefore; }
};

// What a reduction that lost colours tells of it: "N colours reduced to
// M", or to the writer's fixed palette (of 8 colours for a file of 16, of
// 216 for one of 256) when the picture was left to it.
std::string lost_colours_notice(const ReductionOutcome& outcome, uint32 colours);

// Whether this build can choose palettes; without, pictures of too many
// colours are left to the writer.
bool adaptive_palette_built();

// Reduces rows in place. A picture that already fits, with every colour
// on the levels asked for, is left unchanged. B_OK, or B_NO_MEMORY.
status_t reduce_colours(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome);

// The same reduction for a writer that takes a picture as a table and one
// index a pixel: when indexed is set on return it holds the result (and
// rows may be left as they were), as it does for every picture of at most
// 256 distinct pixels and every picture a palette was chosen for;
// otherwise rows hold it, as after reduce_colours. The table may hold
// more colours than choice.colours only where reduce_colours would leave
// the picture to the writer. B_OK, or B_NO_MEMORY.
status_t reduce_to_indexed(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome, std::optional<IndexedRows>* indexed);
