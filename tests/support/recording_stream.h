// A stream for tests: a memory stream that records every call and can be
// told to fail one of them.
#pragma once

#include <string>
#include <vector>

#include "kits/support/position_io.h"

class RecordingStream : public BPositionIO {
public:
	enum class Call { kRead, kWrite, kSetSize, kSeek, kPosition };

	struct Record {
		Call call;
		uint64 size;     // bytes asked for, or the size set
		int64 result;    // what the call returned
	};

	// How the failing call fails.
	enum class Failure { kNone, kError, kShortCount };

	RecordingStream() = default;
	explicit RecordingStream(std::vector<uint8> contents) : fStream(std::move(contents)) {}

	// Makes call number index (0-based, counting Read, Write and SetSize)
	// fail: with error, or by moving shortBy fewer bytes (at least none).
	void FailCall(size_t index, Failure failure, status_t error = B_IO_ERROR, size_t shortBy = 1);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;

	const std::vector<Record>& Calls() const { return fCalls; }
	size_t CountCalls(Call call) const;
	// The stream calls a translator makes: Read, Write, SetSize.
	size_t CountDataCalls() const { return fDataCalls; }

	const std::vector<uint8>& Contents() const { return fStream.Contents(); }
	off_t Size() const { return fStream.Size(); }
	MemoryIO& Stream() { return fStream; }

private:
	bool ShouldFail(Failure* failure);

	MemoryIO fStream;
	mutable std::vector<Record> fCalls;
	size_t fDataCalls = 0;
	size_t fFailIndex = SIZE_MAX;
	Failure fFailure = Failure::kNone;
	status_t fError = B_IO_ERROR;
	size_t fShortBy = 1;
};
