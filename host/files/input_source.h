// An input opened for translation: a file, or standard input for "-".
// Hosts put the stream back to its start after identification, so
// anything that cannot seek (a pipe, a terminal) is read in first: into
// memory, and beyond a limit into an unnamed temporary file. Files are
// read through a buffer, so that the translators' small reads cost no
// system calls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "host/files/watched_stream.h"

class InputSource {
public:
	// On failure, the reason a person reads. Of an input that cannot seek,
	// at most heldLimit bytes are held. With regularOnly (an input of a
	// list, which nobody chose one by one), anything but a regular file is
	// refused. Nothing waits at the opening: a FIFO is opened without
	// blocking, and waits for its writer only when it may be read.
	std::optional<std::string> Open(const std::string& path, uint64 heldLimit,
		bool regularOnly = false);

	WatchedStream& Stream() { return *fWatched; }
	// Device and inode of a file, to recognise it as an output; empty for
	// data that was read in from a pipe or device.
	std::optional<struct stat> FileStatus() const { return fStatus; }

private:
	std::optional<std::string> ReadAll(int fd, uint64 heldLimit);
	std::optional<std::string> OpenStandardInput(uint64 heldLimit);
	void UseFile(int fd, const struct stat& status);

	std::unique_ptr<BPositionIO> fStream;
	std::unique_ptr<WatchedStream> fWatched;
	std::optional<struct stat> fStatus;
};

// "1 GiB", "640 KiB", "1000 bytes": a size as a person reads it.
std::string size_text(uint64 bytes);

// The system's text for an error number, beginning in lower case as the
// rest of a message does.
std::string error_text(int error);
