// The type codes the tests speak of, written out as hosts know them
// rather than taken from the translators, so that a wrong code in a
// translator's tables shows.
#pragma once

#include "kits/support/support_defs.h"

constexpr uint32 kBits = 0x62697473;  // 'bits', the bitmap stream
constexpr uint32 kMAKI = 0x4D414B49;  // 'MAKI'
constexpr uint32 kMAG = 0x4D414720;   // 'MAG '
constexpr uint32 kPNG = 0x504E4720;   // 'PNG '
