// The platform's PNG translator, for the targets that fuzz it: loaded
// once from its add-on file, as hosts load it.
#pragma once

#include "fuzz_support.h"
#include "kits/translation/png/png_format.h"

status_t png_translate(const uint8_t* data, size_t size, uint32 inType, uint32 outType,
	WatchedIO* out, BMessage* ioExtension = nullptr);

// Runs the translator's Identify on bytes, as the host asks before it
// translates.
status_t png_identify(const uint8_t* data, size_t size, translator_info* info);

// Checks that a bitmap stream the PNG translator accepted survives the
// trip through PNG: encoded and decoded again it gives its own header and
// the same colour in every pixel.
void check_png_round_trip(const std::vector<uint8>& bitmap);
