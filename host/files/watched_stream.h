// A stream that passes every call to another and remembers what the
// translators ran into: whether the data ended before a read was served,
// the first error with the system's own reason, and how much was written.
// The reasons a person reads are made from these observations.
#pragma once

#include <string>

#include "kits/support/position_io.h"

class WatchedStream : public BPositionIO {
public:
	explicit WatchedStream(BPositionIO* inner) : fInner(inner) {}

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override { return fInner->Seek(position, whence); }
	off_t Position() const override { return fInner->Position(); }
	status_t SetSize(off_t size) override;

	// Forgets what was seen so far (after identification, which may read
	// past the end of a short file without anything being wrong).
	void Reset();

	bool EndedEarly() const { return fEndedEarly; }
	bool Failed() const { return fFailed; }
	// The system's error number of the first failure, 0 when the stream
	// gave no system reason.
	int Errno() const { return fErrno; }
	uint64 BytesWritten() const { return fBytesWritten; }
	BPositionIO& Inner() const { return *fInner; }

private:
	void NoteFailure(int error);

	BPositionIO* fInner;
	bool fEndedEarly = false;
	bool fFailed = false;
	int fErrno = 0;
	uint64 fBytesWritten = 0;
};

// "what: the reason", the reason being the stream's system error when it
// had one, or else the status.
std::string stream_error(const char* what, const WatchedStream& stream, status_t status);
