/*
 * Forwards each stream call to a memory stream and logs what was asked and what came back. Read,
 * Write and SetSize first draw a number from one shared counter, and the call whose number matches
 * the armed index fails. Seek and Position are logged too, but they draw no number and cannot be
 * made to fail.
 */
#include "recording_stream.h"

#include <algorithm>

// Replaces any failure armed before. The index counts from the stream's first data call, not from
// this one.
void RecordingStream::FailCall(size_t index, Failure failure, status_t error, size_t shortBy)
{
	fFailIndex = index;
	fFailure = failure;
	fError = error;
	fShortBy = shortBy;
}

// Advances the counter, so each data method must ask exactly once per call.
bool RecordingStream::ShouldFail(Failure* failure)
{
	*failure = fDataCalls++ == fFailIndex ? fFailure : Failure::kNone;
	return *failure != Failure::kNone;
}

ssize_t RecordingStream::Read(void* buffer, size_t size)
{
	Failure failure;
	ssize_t result;
	if (ShouldFail(&failure)) {
		// A short count still moves real bytes: 100 asked with fShortBy 1 forwards 99. The min
		// keeps the unsigned subtraction from wrapping.
		if (failure == Failure::kError)
			result = fError;
		else
			result = fStream.Read(buffer, size - std::min(size, fShortBy));
	} else {
		result = fStream.Read(buffer, size);
	}
	fCalls.push_back({Call::kRead, size, result});
	return result;
}

ssize_t RecordingStream::Write(const void* buffer, size_t size)
{
	Failure failure;
	ssize_t result;
	if (ShouldFail(&failure)) {
		if (failure == Failure::kError)
			result = fError;
		else
			result = fStream.Write(buffer, size - std::min(size, fShortBy));
	} else {
		result = fStream.Write(buffer, size);
	}
	fCalls.push_back({Call::kWrite, size, result});
	return result;
}

status_t RecordingStream::SetSize(off_t size)
{
	Failure failure;
	status_t result;
	// A size cannot be set partly; both kinds of failure are an error.
	if (ShouldFail(&failure))
		result = fError;
	else
		result = fStream.SetSize(size);
	fCalls.push_back({Call::kSetSize, uint64(size), result});
	return result;
}

off_t RecordingStream::Seek(off_t position, int whence)
{
	off_t result = fStream.Seek(position, whence);
	fCalls.push_back({Call::kSeek, uint64(position), result});
	return result;
}

off_t RecordingStream::Position() const
{
	off_t result = fStream.Position();
	fCalls.push_back({Call::kPosition, 0, result});
	return result;
}

size_t RecordingStream::CountCalls(Call call) const
{
	return size_t(std::count_if(fCalls.begin(), fCalls.end(),
		[call](const Record& record) { return record.call == call; }));
}
