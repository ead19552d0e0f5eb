// The PNG translator's type code, as hosts and the translator know it.
#pragma once

#include "../translation_defs.h"

constexpr uint32 kPNGType = four_cc("PNG ");
