// The type codes of the formats this add-on reads and writes.
#pragma once

#include "../kits/translation/translation_defs.h"

constexpr uint32 kMAKIType = four_cc("MAKI");
constexpr uint32 kMAGType = four_cc("MAG ");

// Rows of inputFormats, which Identify selects by position.
enum InputFormatRow : size_t {
	kBitmapRow = 0,
	kMAKIRow = 1,
	kMAGRow = 2,
};
