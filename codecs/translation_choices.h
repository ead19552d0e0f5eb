// What the add-on's settings ask of one translation. The add-on takes
// them once, when the translation starts, and hands them to the codecs as
// values, so that a setting changed meanwhile affects only translations
// that start later.
#pragma once

#include "../kits/support/support_defs.h"

struct ReadChoices {
	// Rows of an image made for a 200-line screen are written twice.
	bool correctAspect = true;
};

struct WriteChoices {
	// The most colours a MAG file is written with: 16 or 256.
	uint32 colourLimit = 256;
};

// The doubling decision of a reader: the read choices ask for aspect
// correction and the image was made for a 200-line screen.
constexpr bool doubling_decision(const ReadChoices& choices, bool has200LineFlag)
{
	return choices.correctAspect && has200LineFlag;
}
