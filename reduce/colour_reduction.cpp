#include "colour_reduction.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// Colours of a table's entries, the byte without colour ignored.
uint32 colour_of(uint32 entry)
{
	uint8 pixel[4];
	std::memcpy(pixel, &entry, 4);
	return uint32(pixel[0]) << 16 | uint32(pixel[1]) << 8 | pixel[2];
}

uint32 distinct_colours(std::vector<uint32> entries)
{
	for (uint32& entry : entries)
		entry = colour_of(entry);
	std::sort(entries.begin(), entries.end());
	return uint32(std::unique(entries.begin(), entries.end()) - entries.begin());
}

// The distinct colours of the entries the indices use.
uint32 used_colours(const IndexedRows& picture)
{
	bool used[256] = {};
	for (uint8 index : picture.indices)
		used[index] = true;
	std::vector<uint32> entries;
	for (size_t i = 0; i < picture.table.size(); i++)
		if (used[i])
			entries.push_back(picture.table[i]);
	return distinct_colours(std::move(entries));
}

void round_table_to_levels(std::vector<uint32>* table, uint32 bits)
{
	for (uint32& entry : *table) {
		uint8 pixel[4];
		std::memcpy(pixel, &entry, 4);
		for (int channel = 0; channel < 3; channel++)
			pixel[channel] = on_level(pixel[channel], bits);
		std::memcpy(&entry, pixel, 4);
	}
}

// Reduces a picture of few distinct pixels on its table alone.
void reduce_table(IndexedRows* picture, const ReductionChoice& choice, ReductionOutcome* outcome)
{
	outcome->coloursBefore = distinct_colours(picture->table);
	outcome->coloursAfter = outcome->coloursBefore;
	const bool fits = outcome->coloursBefore <= choice.colours;
	if (!fits) {
		outcome->coloursAfter = 0;
		return;
	}
	if (!choice.adaptive || choice.channelBits >= 8)
		return;
	round_table_to_levels(&picture->table, choice.channelBits);
	outcome->coloursAfter = distinct_colours(picture->table);
}

// Counts a picture's colours and settles one that needs no palette (it
// fits, moving onto the levels asked for in place, or is left to the
// writer); true when a palette must be chosen.
bool needs_palette(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome)
{
	outcome->coloursBefore = count_colours(rows);
	outcome->coloursAfter = outcome->coloursBefore;
	const bool fits = outcome->coloursBefore <= choice.colours;
	if (!choice.adaptive || (!fits && !adaptive_palette_built())) {
		if (!fits)
			outcome->coloursAfter = 0;
		return false;
	}
	if (!fits)
		return true;
	if (choice.channelBits < 8) {
		round_to_levels(rows, choice.channelBits);
		outcome->coloursAfter = count_colours(rows);
	}
	return false;
}

}  // namespace

status_t reduce_to_indexed(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome, std::optional<IndexedRows>* indexed)
{
	indexed->reset();
	std::optional<IndexedRows> few = index_rows(rows);
	if (few) {
		reduce_table(&*few, choice, outcome);
		// Too many colours for the file: a palette is chosen below.
		const bool choose = outcome->coloursAfter == 0 && choice.adaptive
			&& adaptive_palette_built();
		if (!choose) {
			*indexed = std::move(few);
			return B_OK;
		}
		few.reset();
	} else if (!needs_palette(rows, choice, outcome)) {
		return B_OK;
	}
	IndexedRows chosen;
	HG_TRY(choose_palette(rows, choice, &chosen));
	outcome->coloursAfter = used_colours(chosen);
	*indexed = std::move(chosen);
	return B_OK;
}

status_t reduce_colours(const PixelRows& rows, const ReductionChoice& choice,
	ReductionOutcome* outcome)
{
	if (!needs_palette(rows, choice, outcome))
		return B_OK;
	IndexedRows chosen;
	HG_TRY(choose_palette(rows, choice, &chosen));
	for (uint32 y = 0; y < rows.height; y++)
		chosen.ExpandRow(y, rows.Row(y));
	outcome->coloursAfter = count_colours(rows);
	return B_OK;
}

std::string lost_colours_notice(const ReductionOutcome& outcome, uint32 colours)
{
	std::string notice = std::to_string(outcome.coloursBefore) + " colours reduced to ";
	if (outcome.coloursAfter == 0)
		return notice + "the fixed palette of " + (colours > 16 ? "216" : "8");
	return notice + std::to_string(outcome.coloursAfter);
}
