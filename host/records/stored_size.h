// The size of a picture as its file's own header gives it, for the
// formats whose header the command reads itself: MAKI and MAG through
// their record, PNG from its first chunk. A reader refuses a picture too
// large for a bitmap stream before it writes anything, so only here can
// such a refusal be told for what it is.
#pragma once

#include <optional>
#include <string>

#include "kits/support/position_io.h"

struct StoredSize {
	uint64 width = 0;
	uint64 height = 0;
};

// Read from the stream's start; the stream is put back there.
std::optional<StoredSize> stored_size_of(BPositionIO& stream);
