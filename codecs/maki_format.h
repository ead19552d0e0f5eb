// The MAKI01 file layout: signature block, header and colour table.
#pragma once

#include <cstring>

#include "../kits/support/support_defs.h"

constexpr size_t kSignatureSize = 8;
constexpr size_t kSignatureBlockSize = 32;
constexpr char kMAKI01ASignature[] = "MAKI01A ";
constexpr char kMAKI01BSignature[] = "MAKI01B ";

constexpr size_t kMAKIHeaderSize = 16;
constexpr size_t kMAKIColourCount = 16;
constexpr size_t kMAKIColourTableSize = 3 * kMAKIColourCount;

// 'a' or 'b' when the signature block starts with a MAKI01 signature,
// else 0.
inline char maki_variant_letter(const uint8* block)
{
	if (std::memcmp(block, kMAKI01ASignature, kSignatureSize) == 0)
		return 'a';
	if (std::memcmp(block, kMAKI01BSignature, kSignatureSize) == 0)
		return 'b';
	return 0;
}
