// Writing bitmap streams as MAG files through the add-on's dispatch, with
// the write setting chosen for the call.
#pragma once

#include <vector>

#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"

// Sets the write setting for a scope and restores the initial value.
class ScopedWriteMode {
public:
	explicit ScopedWriteMode(int8 mode);
	~ScopedWriteMode();
	ScopedWriteMode(const ScopedWriteMode&) = delete;
	ScopedWriteMode& operator=(const ScopedWriteMode&) = delete;
};

// Translates a bitmap stream to 'MAG ' from in to out.
status_t translate_to_mag(BPositionIO* in, BPositionIO* out);

// The MAG file of a bitmap stream; an empty result when translation fails.
std::vector<uint8> mag_file_of(const std::vector<uint8>& bitmapStream, int8 mode = 1);
std::vector<uint8> mag_file_of(const BitmapImage& image, int8 mode = 1);

// The fields of a MAG file written with an empty comment.
struct MAGFileFields {
	uint8 screenMode = 0;
	uint16 xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
	uint32 flagAOffset = 0, flagBOffset = 0, flagBSize = 0, pixelOffset = 0, pixelSize = 0;
};
MAGFileFields mag_fields_of(const std::vector<uint8>& file);
