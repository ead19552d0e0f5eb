// Channel values on the 2^bits levels of a machine whose palette holds
// that many bits a channel. Its screen shows the top bits of a stored
// value, so the files of such machines write level N in several ways
// (for 4 bits: N << 4, N << 4 | 0xF, N × 17), all shown as N. A level is
// kept here as a screen of 8 bits a channel shows it: evenly spaced from
// 0 to 255 (17 × N for 4 bits), whose top bits are the level again.
#pragma once

#include "../kits/support/support_defs.h"

// The level the machine shows for value.
inline uint32 level_shown(uint8 value, uint32 bits)
{
	return uint32(value) >> (8 - bits);
}

// Level of 2^bits as a value of 8 bits.
inline uint8 level_value(uint32 level, uint32 bits)
{
	const uint32 top = (1u << bits) - 1;
	return uint8((level * 255 + top / 2) / top);
}

// Value as the machine shows it.
inline uint8 on_level(uint8 value, uint32 bits)
{
	return level_value(level_shown(value, bits), bits);
}
