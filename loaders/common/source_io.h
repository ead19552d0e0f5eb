// The loader host's file as the add-on reads it: pulled from the host's
// file or device only as far as the decoding asks, and never beyond what
// the picture's header says it can need, so that a short picture at the
// front of a huge file costs only its own bytes.
#pragma once

#include <functional>
#include <vector>

#include "../../kits/support/position_io.h"

// The most of a file that decoding reads before its picture's size is
// known (signature, comment, headers), and once it is: then the colour
// table and compressed data follow, and these never take more than 4
// bytes for each pixel of the coded area, a few columns wider than the
// picture.
uint64 read_allowance(uint32 width = 0, uint32 height = 0);

class SourceIO : public BPositionIO {
public:
	// pull reads up to size bytes where the source stands (0 at its end, -1
	// on an error); seekTo moves it to an offset from where it stood when
	// the stream was made, or is empty when the source runs forwards only,
	// in which case the bytes read are kept so that the add-on may read
	// again from the start.
	using Pull = std::function<ssize_t(void* buffer, size_t size)>;
	using SeekTo = std::function<bool(uint64 offset)>;
	SourceIO(Pull pull, SeekTo seekTo);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_NOT_ALLOWED; }

	// Reads go no further than this offset; read_allowance() until raised.
	void Allow(uint64 end) { fAllowed = end; }
	// A read was cut at the allowance, or the source failed.
	bool WentTooFar() const { return fWentTooFar; }
	bool Failed() const { return fFailed; }

private:
	ssize_t PullAt(void* buffer, size_t size);

	Pull fPull;
	SeekTo fSeekTo;
	std::vector<uint8> fKept;   // forward-only sources: every byte pulled
	uint64 fPosition = 0;
	uint64 fSourceAt = 0;       // where the source itself stands
	uint64 fAllowed;
	bool fWentTooFar = false;
	bool fFailed = false;
};
