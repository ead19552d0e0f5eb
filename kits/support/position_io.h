// Positioned byte streams: the one interface through which translators
// see their input and output.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support_defs.h"

class BPositionIO {
public:
	virtual ~BPositionIO() = default;

	// Both return the number of bytes moved (0 at the end of the data) or
	// a negative status.
	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;

	// For hosts; translators read and write strictly forwards.
	virtual off_t Seek(off_t position, int whence) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size) = 0;
};

// A growable stream in memory.
class MemoryIO : public BPositionIO {
public:
	MemoryIO() = default;
	explicit MemoryIO(std::vector<uint8> contents);
	MemoryIO(const void* data, size_t size);

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;

	// The bytes written so far. Size() may be larger: a size set beyond
	// the written bytes reads back as zeros, as a file's would, without the
	// memory being spent until the bytes are written.
	const std::vector<uint8>& Contents() const { return fData; }
	std::vector<uint8>& Contents() { return fData; }
	off_t Size() const { return off_t(std::max<uint64>(fData.size(), fSize)); }

private:
	std::vector<uint8> fData;
	uint64 fSize = 0;
	size_t fPosition = 0;
};

// A stream on an open POSIX file descriptor. Errors of the system calls
// come back as negative statuses.
class FileIO : public BPositionIO {
public:
	// With owns set, the descriptor is closed with the stream.
	explicit FileIO(int fd, bool owns = false);
	~FileIO() override;

	int Descriptor() const { return fFd; }

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	off_t Seek(off_t position, int whence) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;

	FileIO(const FileIO&) = delete;
	FileIO& operator=(const FileIO&) = delete;

private:
	int fFd = -1;
	bool fOwns = false;
};

// Maps an errno value to a status.
status_t status_from_errno(int error);
