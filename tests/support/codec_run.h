// The codecs run directly, without the add-on's boundary, for the reason
// a refusal gives; and the results printed by name when a test fails.
#pragma once

#include <ostream>
#include <vector>

#include "codecs/reason.h"
#include "codecs/translation_choices.h"
#include "kits/support/position_io.h"

void PrintTo(const CodecResult& result, std::ostream* os);
void PrintTo(Reason reason, std::ostream* os);

// Reads a MAKI or MAG file with the decoder entry, into out when given.
CodecResult read_with_codec(const std::vector<uint8>& file, const ReadChoices& choices = {},
	BPositionIO* out = nullptr);

// Writes a bitmap stream as MAG with the encoder entry.
CodecResult write_with_codec(const std::vector<uint8>& bitmapStream,
	const WriteChoices& choices = {});
