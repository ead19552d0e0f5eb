// Decoding and encoding through the add-on, the same for every loader:
// a MAKI or MAG file in memory becomes red, green, blue rows of a picture
// the loader's host makes, and such rows become a MAG file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../../kits/translation/pixel_ceiling.h"
#include "../../kits/translation/translator_roster.h"
#include "rgb_stream.h"
#include "source_io.h"

enum class FailureKind {
	kNotAPicture,  // neither MAKI nor MAG
	kDamaged,      // cut short, or data that does not decode
	kTooLarge,     // claims more pixels than the ceiling allows
	kNoMemory,
	kNotWritten,   // the add-on refused to write the picture
	kUnreadable,   // the host's file or device failed to be read
};

struct LoaderFailure {
	FailureKind kind;
	std::string text;
};

// None of these lets an exception out: a failure to allocate is
// kNoMemory, like every other failure a LoaderFailure.
std::optional<LoaderFailure> decode_picture(const TranslatorRoster& roster, const uint8* data,
	size_t size, PictureMaker& maker, uint64 pixelCeiling = kDesktopLimits.pixels);
// The same from the host's file, read as far as the picture needs.
std::optional<LoaderFailure> decode_picture(const TranslatorRoster& roster, SourceIO& in,
	PictureMaker& maker, uint64 pixelCeiling = kDesktopLimits.pixels);

// What the beginning of a file tells before the rest has arrived: its
// size once the headers are there, or a failure that more data cannot
// mend (a size beyond the ceiling, headers that are wrong whatever
// follows). Nothing is decoded or allocated to learn it.
struct PictureProbe {
	bool known = false;
	std::optional<LoaderFailure> failure;
	uint32 width = 0;
	uint32 height = 0;
	PictureRecord record;  // as far as the headers tell it
};

PictureProbe probe_picture(const TranslatorRoster& roster, const uint8* data, size_t size,
	uint64 pixelCeiling = kDesktopLimits.pixels);

// Rows of red, green, blue bytes, with a fourth byte (alpha, ignored: MAG
// has no transparency) when channels is 4.
struct RgbSource {
	const uint8* pixels = nullptr;
	size_t stride = 0;
	uint32 width = 0;
	uint32 height = 0;
	unsigned channels = 3;
};

// Colours a MAG file may have: 16 or 256; 0 leaves the add-on's initial
// choice, 256.
constexpr int kDefaultMAGColours = 0;

// The file keeps the record's user name, comment and machine, as far as
// a MAG file can hold them.
std::optional<LoaderFailure> encode_mag(const TranslatorRoster& roster, const RgbSource& picture,
	int colours, std::vector<uint8>* file, const PictureRecord& record = {});

// A short English reason for the loader's host to show.
std::string failure_text(FailureKind kind);
