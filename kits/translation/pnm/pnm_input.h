// The PNM translator's reading of its input, through a buffer since the
// headers and the plain kinds are taken a byte at a time. It reads ahead
// only as far as the image surely reaches, so that a short read of the
// stream always means that the data ended early; until told more, that
// is one byte.
#pragma once

#include <algorithm>

#include "../../support/position_io.h"

class PNMInput {
public:
	explicit PNMInput(BPositionIO* stream) : fStream(stream) {}

	// B_OK with the next byte; at the end of the data B_NO_TRANSLATOR, or
	// the stream's error.
	status_t Next(uint8* byte);
	// The next byte without taking it.
	status_t Peek(uint8* byte);
	// Exactly size bytes, or a failure as Next's.
	status_t Read(void* buffer, size_t size);
	// The next size bytes (at most a buffer's worth) without taking them.
	status_t PeekBytes(const uint8** bytes, size_t size);
	// The image takes at least this many bytes from the next one on.
	void SetLeastRemaining(uint64 bytes) { fLeast = bytes; }

private:
	// Moves what is buffered to the front and reads more behind it.
	status_t Fill();
	void Consumed(size_t bytes) { fLeast -= std::min<uint64>(fLeast, bytes); }

	BPositionIO* fStream;
	uint8 fBuffer[4096];
	size_t fStart = 0;
	size_t fEnd = 0;
	uint64 fLeast = 1;
};
