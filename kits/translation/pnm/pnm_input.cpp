/*
 * Serves single bytes from a buffer and sends what a larger read still lacks straight to the
 * stream. fStart and fEnd bound the bytes not yet taken, and fLeast, lowered as they are taken,
 * tells Fill how far it may read ahead.
 */
#include "pnm_input.h"

#include <cstring>

#include "../../support/stream_io.h"
#include "../../support/try.h"
#include "../translation_defs.h"

status_t PNMInput::Fill()
{
	std::memmove(fBuffer, fBuffer + fStart, fEnd - fStart);
	fEnd -= fStart;
	fStart = 0;
	const uint64 buffered = fEnd - fStart;
	// With fLeast 100 and 10 bytes buffered, 90 are asked for, or fewer if the buffer has less
	// room.
	const uint64 wanted = fLeast > buffered ? fLeast - buffered : 1;
	const size_t size = size_t(std::min<uint64>(wanted, sizeof fBuffer - fEnd));
	const ssize_t count = fStream->Read(fBuffer + fEnd, size);
	if (count < 0)
		return status_t(count);
	if (count == 0)
		return B_NO_TRANSLATOR;
	fEnd += size_t(count);
	return B_OK;
}

// The pointer leads into the buffer, so it holds only until a later call refills it.
status_t PNMInput::PeekBytes(const uint8** bytes, size_t size)
{
	if (size > sizeof fBuffer)
		return B_NO_TRANSLATOR;
	while (fEnd - fStart < size)
		HG_TRY(Fill());
	*bytes = fBuffer + fStart;
	return B_OK;
}

status_t PNMInput::Peek(uint8* byte)
{
	if (fStart == fEnd)
		HG_TRY(Fill());
	*byte = fBuffer[fStart];
	return B_OK;
}

status_t PNMInput::Next(uint8* byte)
{
	HG_TRY(Peek(byte));
	fStart++;
	Consumed(1);
	return B_OK;
}

status_t PNMInput::Read(void* buffer, size_t size)
{
	uint8* to = static_cast<uint8*>(buffer);
	const size_t buffered = std::min(size, fEnd - fStart);
	std::memcpy(to, fBuffer + fStart, buffered);
	fStart += buffered;
	Consumed(size);
	// The rest comes straight from the stream, in as many calls as it takes.
	size_t done = buffered;
	while (done < size) {
		const ssize_t count = fStream->Read(to + done, size - done);
		if (count < 0)
			return status_t(count);
		if (count == 0)
			return B_NO_TRANSLATOR;
		done += size_t(count);
	}
	return B_OK;
}
