// The pictures the benchmarks translate, drawn here so that every run
// measures the same input: a photo-like scene reduced by ordered dither
// to 16 or to 256 colours, and a flat cartoon-like one of a dozen.
#pragma once

#include "support/index_image.h"

enum class Picture { kPhoto16, kPhoto256, kCartoon };

const char* picture_name(Picture picture);
IndexImage draw_picture(Picture picture, int32 width, int32 height);
