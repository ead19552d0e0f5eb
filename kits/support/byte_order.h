// Conversions between host order and the big- and little-endian forms
// that file formats store.
#pragma once

#include <cstring>

#include "support_defs.h"

namespace byte_order {

constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

}  // namespace byte_order

// A float changes order by reversing the four bytes of its IEEE-754
// single form; it never passes through an integer value, so no bit
// pattern (a signalling NaN, say) can be altered on the way.
inline float swap_float_bytes(float v)
{
	unsigned char bytes[4];
	std::memcpy(bytes, &v, 4);
	unsigned char reversed[4] = {bytes[3], bytes[2], bytes[1], bytes[0]};
	float out;
	std::memcpy(&out, reversed, 4);
	return out;
}

inline float host_to_be_float(float v) { return byte_order::kHostIsBigEndian ? v : swap_float_bytes(v); }
inline float be_float_to_host(float v) { return host_to_be_float(v); }

// Loads and stores of unaligned fields in byte buffers, in the byte order
// of the format whatever the host's; integers never change order in place.
inline uint16 load_le16(const uint8* p) { return uint16(p[0] | (p[1] << 8)); }
inline uint32 load_le32(const uint8* p)
{
	return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}
inline uint16 load_be16(const uint8* p) { return uint16((p[0] << 8) | p[1]); }
inline uint32 load_be32(const uint8* p)
{
	return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}
inline void store_le16(uint8* p, uint16 v) { p[0] = uint8(v); p[1] = uint8(v >> 8); }
inline void store_le32(uint8* p, uint32 v)
{
	p[0] = uint8(v); p[1] = uint8(v >> 8); p[2] = uint8(v >> 16); p[3] = uint8(v >> 24);
}
inline void store_be16(uint8* p, uint16 v) { p[0] = uint8(v >> 8); p[1] = uint8(v); }
inline void store_be32(uint8* p, uint32 v)
{
	p[0] = uint8(v >> 24); p[1] = uint8(v >> 16); p[2] = uint8(v >> 8); p[3] = uint8(v);
}
