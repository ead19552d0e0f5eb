// A bitmap stream held whole, for a stage that must see every pixel
// before it writes the first (choosing a palette), and written on from
// there as compactly as its pixels allow.
#pragma once

#include <optional>
#include <string>

#include "kits/support/position_io.h"
#include "host/files/watched_stream.h"

// Reads in to its end into bitmap. Returns the reason of a failure.
std::optional<std::string> hold_all(WatchedStream& in, MemoryIO* bitmap);

// Writes the held stream to out, byte for byte, and gives its memory
// back. A picture of at most 256 distinct pixels is first held as one
// byte a pixel and its rows expanded one at a time on the way out, so
// that the next stage's own copy of the picture does not meet this one.
status_t write_held(MemoryIO& bitmap, BPositionIO* out);
