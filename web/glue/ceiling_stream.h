// The output of a reading translation in memory, refused as soon as the
// bitmap stream header claims more pixels than the page decodes: the
// readers write that header before they allocate anything, so a file of a
// few bytes that claims a huge picture costs nothing.
#pragma once

#include <string>

#include "kits/support/position_io.h"
#include "kits/translation/translation_defs.h"

class CeilingStream : public BPositionIO {
public:
	explicit CeilingStream(uint64 pixelCeiling) : fCeiling(pixelCeiling) {}

	ssize_t Read(void* buffer, size_t size) override { return fData.Read(buffer, size); }
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override { return fData.Seek(position, whence); }
	off_t Position() const override { return fData.Position(); }
	status_t SetSize(off_t size) override { return fData.SetSize(size); }

	MemoryIO& Data() { return fData; }
	// Set once the header claimed too much: the claimed size.
	bool Refused() const { return fRefused; }
	uint32 ClaimedWidth() const { return fWidth; }
	uint32 ClaimedHeight() const { return fHeight; }

private:
	MemoryIO fData;
	uint64 fCeiling;
	bool fChecked = false;
	bool fRefused = false;
	uint32 fWidth = 0, fHeight = 0;
};

// What a picture refused for its size is told: its size and the ceiling.
std::string ceiling_refusal(uint32 width, uint32 height, uint64 pixelCeiling);
