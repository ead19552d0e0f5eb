// A bitmap stream held whole, for a stage that must see every pixel
// before it writes the first (choosing a palette).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kits/support/support_defs.h"
#include "host/files/watched_stream.h"

struct HeldStream {
	std::unique_ptr<uint8[]> bytes;
	size_t size = 0;
};

// Reads in to its end, holding the header and the data it announces in
// one piece taken as the header tells and never cleared before the bytes
// arrive.
// Returns the reason of a failure; a stream too short for its header or
// data is held as far as it goes.
std::optional<std::string> hold_all(WatchedStream& in, HeldStream* held);
