// A reading stream that learns the record of the MAKI or MAG file it
// passes on to a reader, from the bytes the reader reads, without seeking
// the input or reading anything the reader would not.
#pragma once

#include <optional>
#include <string>

#include "../codecs/image_record.h"
#include "../kits/support/position_io.h"

class RecordCapture : public BPositionIO {
public:
	// Gives up on a prologue longer than limit bytes.
	RecordCapture(BPositionIO* inner, size_t limit) : fInner(inner), fLimit(limit) {}

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override { return fInner->Write(buffer, size); }
	off_t Seek(off_t position, int whence) override { return fInner->Seek(position, whence); }
	off_t Position() const override { return fInner->Position(); }
	status_t SetSize(off_t size) override { return fInner->SetSize(size); }

	// Once the reader has read the prologue and the header.
	const std::optional<ImageRecord>& Record() const { return fRecord; }

private:
	BPositionIO* fInner;
	size_t fLimit;
	std::string fHead;
	std::optional<ImageRecord> fRecord;
};
