/*
 * Turns a path or "-" into a stream that can be positioned freely. A regular file is read through
 * its descriptor, while standard input, pipes and devices are first read to their end into memory.
 * Both ways end in a WatchedStream around fStream, which it refers to by plain pointer, so fStream
 * must not be replaced or freed while fWatched is in use.
 */
#include "input_source.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

std::string error_text(int error)
{
	std::string text = std::strerror(error);
	// Lowers the first letter so the text fits after a colon: "No such file" becomes "no such
	// file", but a word starting with two capitals, such as an abbreviation, is kept.
	if (!text.empty() && std::isupper(static_cast<unsigned char>(text[0]))
		&& !(text.size() > 1 && std::isupper(static_cast<unsigned char>(text[1]))))
		text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
	return text;
}

std::optional<std::string> InputSource::Open(const std::string& path)
{
	if (path == "-")
		return ReadAll(STDIN_FILENO);

	int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return error_text(errno);
	struct stat status;
	if (::fstat(fd, &status) != 0) {
		// Saved first, because close may change errno.
		int error = errno;
		::close(fd);
		return error_text(error);
	}
	if (S_ISDIR(status.st_mode)) {
		::close(fd);
		return std::string("it is a folder, not an image");
	}
	if (!S_ISREG(status.st_mode)) {
		// ReadAll leaves the descriptor open, as it also serves standard input, so it is closed
		// here.
		auto failure = ReadAll(fd);
		::close(fd);
		return failure;
	}
	fStatus = status;
	fStream = std::make_unique<FileIO>(fd, true);
	fWatched = std::make_unique<WatchedStream>(fStream.get());
	return std::nullopt;
}

std::optional<std::string> InputSource::ReadAll(int fd)
{
	std::vector<uint8> data;
	try {
		uint8 chunk[65536];
		for (;;) {
			ssize_t count = ::read(fd, chunk, sizeof chunk);
			// A signal interrupted the read before any data came; nothing is lost by trying again.
			if (count < 0 && errno == EINTR)
				continue;
			if (count < 0)
				return "cannot read: " + error_text(errno);
			if (count == 0)
				break;
			data.insert(data.end(), chunk, chunk + count);
		}
		fStream = std::make_unique<MemoryIO>(std::move(data));
	} catch (const std::bad_alloc&) {
		return std::string("out of memory");
	}
	fWatched = std::make_unique<WatchedStream>(fStream.get());
	return std::nullopt;
}
