// A bitmap stream that comes in as it is, not from a reader here, checked
// before it goes on: a B_RGB32 header that agrees with itself, a picture
// within the pixel limit, and the data the header claims.
#pragma once

#include <optional>
#include <string>

#include "host/files/watched_stream.h"

// The reason the stream is refused; the stream is put back to its start.
std::optional<std::string> check_bitmap_input(WatchedStream& input, uint64 pixelLimit);
