// The pictures a palette format holds: before a bitmap stream becomes
// such a file, its colours are reduced to as many as the file holds, so
// that the writer keeps every colour it receives; and a picture that
// loses colours on the way says so.
#pragma once

#include <optional>
#include <string>

#include "kits/support/position_io.h"
#include "reduce/colour_reduction.h"

// Reduces the bitmap stream held in bitmap in place. Returns the reason
// of a failure; notice, when given, receives what to tell the user, or
// stays empty when every colour was kept.
std::optional<std::string> prepare_palette(MemoryIO& bitmap, const ReductionChoice& choice,
	std::string* notice);
