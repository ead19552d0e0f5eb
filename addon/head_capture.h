// A reading stream that keeps the first bytes it passes on, so that what
// a reader passed over (a file's prologue and header) can be read again
// afterwards without seeking the input.
#pragma once

#include <string>

#include "../kits/support/position_io.h"

class HeadCapture : public BPositionIO {
public:
	// Keeps at most limit bytes; the rest passes unkept.
	HeadCapture(BPositionIO* inner, size_t limit) : fInner(inner), fLimit(limit) {}

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override { return fInner->Write(buffer, size); }
	off_t Seek(off_t position, int whence) override { return fInner->Seek(position, whence); }
	off_t Position() const override { return fInner->Position(); }
	status_t SetSize(off_t size) override { return fInner->SetSize(size); }

	const std::string& Head() const { return fHead; }

private:
	BPositionIO* fInner;
	size_t fLimit;
	std::string fHead;
};
