// The way one conversion goes, chosen from what the input is and what the
// request asks, before anything is translated. Translators go between
// their formats and the bitmap stream, or copy a format onto itself, so
// a conversion is a copy, one translator's step, or a way through the
// bitmap stream, where every format meets the others and the picture can
// be changed.
#pragma once

#include <optional>

#include "kits/support/support_defs.h"

// What the route is chosen from.
struct RouteQuestion {
	uint32 inputType = 0;                 // as the input was identified
	std::optional<uint32> storedColours;  // as the input's header gives them
	bool storedRecord = false;            // the header holds the picture's record
	uint32 outputType = 0;
	bool palette = false;    // the output holds only a palette's colours
	uint32 colours = 256;    // the most colours such an output is to hold
	uint32 channelBits = 8;  // its colours put on a machine's levels below 8
	uint32 fit = 0;          // largest side of the result; 0 keeps the size
	uint32 scale = 1;        // whole factor of enlargement
	bool describe = false;   // the picture is to be described on the way
	bool recordSet = false;  // a user name or comment is given for the output
	bool oneStep = false;    // a translator goes from inputType to outputType
};

enum class Way {
	kCopy,           // the input as it is, through its own translator
	kOneStep,        // one translator from the input's type to the output's
	kDecode,         // decoded into a bitmap stream that is written out
	kThroughBitmap,  // decoded, changed on the way, and encoded or written out
};

// How a file is checked before it is copied as it is: decoded in full, so
// that a damaged one fails as it does into any other type, and its
// colours tested against a machine's levels where the output keeps to
// them.
enum class Check { kNone, kDecode, kDecodeAndLevels };

struct Plan {
	Way way = Way::kThroughBitmap;
	// The stages of the way through the bitmap stream, in this order: the
	// decoding (a bitmap stream, checked against its header, is read as it
	// is), the description, the shrinking, the enlarging, and the reduction to a palette, which holds the whole
	// picture for the writer; without it, the picture is held whole for the
	// writer where the record a reading translator tells, complete only
	// once the picture is read, is to be joined by one set by hand.
	bool decode = true;
	bool describe = false;
	bool shrink = false;
	bool enlarge = false;
	bool reduce = false;
	bool hold = false;

	bool operator==(const Plan&) const = default;
};

struct Route {
	Check check = Check::kNone;
	Plan plan;                       // when the check passes, or there is none
	std::optional<Plan> offLevels;   // when the colours are off the levels

	bool operator==(const Route&) const = default;
};

Route choose_route(const RouteQuestion& question);
