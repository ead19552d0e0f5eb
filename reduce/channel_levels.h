// Channel values on a grid of 2^bits evenly spaced levels from 0 to 255,
// the colours of a palette with that many bits per channel as a screen
// of 8 bits per channel shows them.
#pragma once

#include "../kits/support/support_defs.h"

// The nearest level to value.
inline uint8 nearest_level(uint8 value, uint32 bits)
{
	const uint32 top = (1u << bits) - 1;
	const uint32 level = (uint32(value) * top + 127) / 255;
	return uint8((level * 255 + top / 2) / top);
}
