// How many colours a picture has, the fourth byte of its pixels ignored.
#pragma once

#include "pixel_rows.h"

uint32 count_colours(const PixelRows& rows);
