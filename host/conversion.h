// One conversion of one input into one output, as the command runs it.
#pragma once

#include <optional>
#include <string>

#include "../kits/translation/translator_roster.h"
#include "image_types.h"
#include "watched_stream.h"

struct ConversionRequest {
	std::string input;   // a path, or "-" for standard input
	std::string output;  // a path, or "-" for standard output
	ImageType type;
	uint32 fit = 0;      // largest side of the result; 0 keeps the size
};

// Converts, writing the output only when the whole translation has
// succeeded. Returns the reason of a failure.
std::optional<std::string> convert_file(const TranslatorRoster& roster,
	const ConversionRequest& request);

// Translates an identified input into a stream of the given type: in one
// step when a translator can, otherwise through the bitmap stream.
std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ImageType& type, uint32 fit, WatchedStream& output);
