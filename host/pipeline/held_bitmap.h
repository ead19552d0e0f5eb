// A bitmap stream held whole, for a stage that must see every pixel
// before it writes the first (choosing a palette).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kits/support/position_io.h"
#include "kits/support/support_defs.h"
#include "host/files/watched_stream.h"

struct HeldStream {
	std::unique_ptr<uint8[]> bytes;
	size_t size = 0;
};

// A translator's output held as it is written: the room is taken in one
// piece when the translator tells the output's size (as every reader does
// before its header), and grown by doubling only for one that does not.
class HoldingStream : public BPositionIO {
public:
	ssize_t Read(void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t size) override;

	// The bytes written, handed over.
	HeldStream Take();

private:
	bool Reserve(size_t size);

	HeldStream fHeld;
	size_t fRoom = 0;
	size_t fPosition = 0;
};

// Reads in to its end, holding the header and the data it announces in
// one piece taken as the header tells and never cleared before the bytes
// arrive.
// Returns the reason of a failure; a stream too short for its header or
// data is held as far as it goes.
std::optional<std::string> hold_all(WatchedStream& in, HeldStream* held);
