// One conversion of one input into one output, as the command runs it.
#pragma once

#include <optional>
#include <string>

#include "kits/translation/translator_roster.h"
#include "reduce/colour_reduction.h"
#include "host/files/image_types.h"
#include "host/files/input_limits.h"
#include "host/files/input_probe.h"
#include "host/pipeline/picture_facts.h"
#include "host/files/watched_stream.h"

struct ConversionRequest {
	std::string input;   // a path, or "-" for standard input
	std::string output;  // a path, or "-" for standard output
	ImageType type;
	uint32 fit = 0;      // largest side of the result; 0 keeps the size
	uint32 scale = 1;    // whole factor of enlargement; 1 keeps the size
	bool sync = false;   // the output is on the disk when the conversion ends
	InputLimits limits;
	ReductionChoice reduction{};  // for output types that hold a palette
	// The user name and comment to record, UTF-8, in place of those the
	// input holds; either makes a file of the output's own type written
	// anew.
	std::optional<std::string> userName{}, comment{};
	bool regularInput = false;  // anything but a regular file is refused
};

// Converts, writing the output only when the whole translation has
// succeeded. Returns the reason of a failure. With facts, the picture as
// read is described there. With notice, what the user is told of a
// conversion that lost something on the way (colours reduced) goes
// there; it stays empty when nothing was lost.
std::optional<std::string> convert_file(const TranslatorRoster& roster,
	const ConversionRequest& request, std::optional<PictureFacts>* facts = nullptr,
	std::string* notice = nullptr);

// Decodes an identified input into a bitmap stream in sink, in full (a
// bitmap stream is copied; check it first). A picture of more than
// pixelLimit pixels is refused at its header. With record, a translator
// whose format keeps a picture's record tells it there (the fields of
// picture_record.h), and a reader that fails tells why.
std::optional<std::string> decode_into_bitmap(const TranslatorRoster& roster,
	const InputProbe& probe, WatchedStream& input, uint64 pixelLimit, BPositionIO* sink,
	BMessage* record = nullptr);

// Identifies the input and translates it into a stream of the request's
// type by the route chosen for the two (route.h).
std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ConversionRequest& request, WatchedStream& output,
	std::optional<PictureFacts>* facts = nullptr, std::string* notice = nullptr);

// A MAKI or MAG file that could not be read, read again by its reader as
// far as it goes, for the reason the reader gives, with a work buffer for
// no more pixels than the translation was allowed; nothing of it is kept.
// A file cut short before it could be identified still begins like one.
// Nothing for other files and for files the reader reads.
std::optional<std::string> codec_reason(const TranslatorRoster& roster, WatchedStream& input,
	const InputLimits& limits);
