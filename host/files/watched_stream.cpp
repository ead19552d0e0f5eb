/*
 * Forwards reads, writes and resizes to the inner stream and hands its results back unchanged,
 * noting on the way what went wrong. Each call clears errno first, so that a failure for which the
 * system gave no reason is recorded as 0 and not as some older error.
 */
#include "host/files/watched_stream.h"

#include <cerrno>

#include "host/files/input_source.h"

ssize_t WatchedStream::Read(void* buffer, size_t size)
{
	errno = 0;
	ssize_t result = fInner->Read(buffer, size);
	// A short read is no failure; even 0 bytes at the end of the data only sets the flag.
	if (result < 0)
		NoteFailure(errno);
	else if (size_t(result) < size)
		fEndedEarly = true;
	return result;
}

ssize_t WatchedStream::Write(const void* buffer, size_t size)
{
	errno = 0;
	ssize_t result = fInner->Write(buffer, size);
	if (result < 0)
		NoteFailure(errno);
	else
		fBytesWritten += uint64(result);
	return result;
}

status_t WatchedStream::SetSize(off_t size)
{
	errno = 0;
	status_t result = fInner->SetSize(size);
	if (result < 0)
		NoteFailure(errno);
	return result;
}

void WatchedStream::Reset()
{
	fEndedEarly = false;
	fFailed = false;
	fErrno = 0;
	fBytesWritten = 0;
}

void WatchedStream::NoteFailure(int error)
{
	// The first failure stays until Reset, since later ones may merely follow from it.
	if (fFailed)
		return;
	fFailed = true;
	fErrno = error;
}

std::string stream_error(const char* what, const WatchedStream& stream, status_t status)
{
	return std::string(what) + ": "
		+ (stream.Errno() != 0 ? error_text(stream.Errno()) : status_text(status));
}
