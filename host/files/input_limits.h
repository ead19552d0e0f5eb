// What one input may cost the machine, checked before the cost is paid:
// the translation kit's limits, which the command takes from its options
// and hands down to the stages and the readers.
#pragma once

#include "kits/translation/pixel_ceiling.h"

using InputLimits = PictureLimits;
