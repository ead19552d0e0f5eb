// Writing bitmap streams as MAG files through the add-on's dispatch, and
// the fields of the files written.
#pragma once

#include <vector>

#include "codecs/mag_format.h"
#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"

// Translates a bitmap stream to 'MAG ' from in to out.
status_t translate_to_mag(BPositionIO* in, BPositionIO* out);

// The MAG file of a bitmap stream, written with the write setting mode;
// empty when the translation fails.
std::vector<uint8> mag_file_of(const std::vector<uint8>& bitmapStream, int8 mode = 1);
std::vector<uint8> mag_file_of(const BitmapImage& image, int8 mode = 1);

// The MAG header of a file with an empty comment.
MAGHeader mag_header_of(const std::vector<uint8>& file);
