// The pictures a palette format holds: before a bitmap stream becomes
// such a file, its colours are reduced to as many as the file holds, so
// that the writer keeps every colour it receives; and a picture that
// loses colours on the way says so.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kits/support/position_io.h"
#include "host/pipeline/held_bitmap.h"
#include "reduce/colour_reduction.h"

// Writes the picture in picture as the palette file. colourTable, when
// given, is the table of a B_CMAP8 picture, for the translator's
// ioExtension; a translator that refused such a picture before writing
// anything sets refused, and gets the picture as 32-bit pixels instead.
using PaletteWriter = std::function<std::optional<std::string>(BPositionIO& picture,
	const std::vector<uint32>* colourTable, bool* refused)>;

// Fills held with the bitmap stream to reduce: the reason of a failure.
using HeldSource = std::function<std::optional<std::string>(HeldStream* held)>;

// Holds the bitmap stream source gives and reduces its colours, then hands it
// to write: a picture of at most 256 distinct pixels or one whose palette
// was chosen as one byte a pixel with its colour table, so that it
// crosses the host once and the writer need not count its colours again;
// any other as it came. Returns the reason of a failure; notice, when
// given, receives what to tell the user, or stays empty when every
// colour was kept.
std::optional<std::string> reduce_for_palette(const ReductionChoice& choice,
	std::string* notice, const HeldSource& source, const PaletteWriter& write);
