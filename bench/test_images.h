// The pictures the benchmarks translate, drawn here so that every run
// measures the same input: a photo-like scene reduced by ordered dither
// to 16 or to 256 colours, and a flat cartoon-like one of a dozen; and
// the scene in full colour, which a MAG file holds only through a fixed
// palette.
#pragma once

#include "support/bitmap_fixture.h"
#include "support/index_image.h"

enum class Picture { kPhoto16, kPhoto256, kCartoon, kPhotoFull };

const char* picture_name(Picture picture);
// One of the pictures of few colours.
IndexImage draw_picture(Picture picture, int32 width, int32 height);
BitmapImage draw_full_colour_photo(int32 width, int32 height);
