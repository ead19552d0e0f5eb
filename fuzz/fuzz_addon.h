// Translations through this add-on's own Translate, for the targets that
// link it.
#pragma once

#include "codecs/reason.h"
#include "codecs/translation_choices.h"
#include "fuzz_support.h"

status_t fuzz_translate(const uint8_t* data, size_t size, uint32 inType, uint32 outType,
	WatchedIO* out, BMessage* ioExtension = nullptr);

// The decoder entry run directly, without the add-on's boundary, for the
// reason it gives.
CodecResult fuzz_read_with_codec(const uint8_t* data, size_t size, const ReadChoices& choices,
	WatchedIO* out);

// Checks the pixels of a reader's bitmap stream: 0 in every fourth byte.
void check_reader_pixels(const WatchedIO& out);
