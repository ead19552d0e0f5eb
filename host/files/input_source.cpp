#include "host/files/input_source.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "kits/support/buffer_io.h"

std::string error_text(int error)
{
	std::string text = std::strerror(error);
	if (!text.empty() && std::isupper(static_cast<unsigned char>(text[0]))
		&& !(text.size() > 1 && std::isupper(static_cast<unsigned char>(text[1]))))
		text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
	return text;
}

std::string size_text(uint64 bytes)
{
	const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
	size_t unit = 0;
	while (unit + 1 < std::size(units) && bytes >= 1024 && bytes % 1024 == 0) {
		bytes /= 1024;
		unit++;
	}
	return std::to_string(bytes) + " " + units[unit];
}

std::optional<std::string> InputSource::Open(const std::string& path, uint64 heldLimit,
	bool regularOnly)
{
	if (path == "-")
		return OpenStandardInput(heldLimit);

	int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return error_text(errno);
	struct stat status;
	if (::fstat(fd, &status) != 0) {
		int error = errno;
		::close(fd);
		return error_text(error);
	}
	if (S_ISDIR(status.st_mode)) {
		::close(fd);
		return std::string("it is a folder, not an image");
	}
	if (!S_ISREG(status.st_mode) && regularOnly) {
		::close(fd);
		return std::string("not a regular file");
	}
	if (S_ISFIFO(status.st_mode)) {
		// Named alone: read once a writer comes, as the user asked. The end
		// opened already waits for it, so that a writer that came and went
		// meanwhile has left its data to be read: the system tells the
		// FIFO's end only once a writer has come since it was opened.
		pollfd waiting{fd, POLLIN, 0};
		while (::poll(&waiting, 1, -1) < 0 && errno == EINTR) {
		}
	}
	::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	if (!S_ISREG(status.st_mode)) {
		auto failure = ReadAll(fd, heldLimit);
		::close(fd);
		return failure;
	}
	UseFile(fd, status);
	return std::nullopt;
}

void InputSource::UseFile(int fd, const struct stat& status)
{
	fStatus = status;
	fStream = std::make_unique<BBufferIO>(std::make_unique<FileIO>(fd, true));
	fWatched = std::make_unique<WatchedStream>(fStream.get());
}

// A regular file given as standard input (< file) is read as the file it
// is, when it stands at its start; anything else is held as it comes.
std::optional<std::string> InputSource::OpenStandardInput(uint64 heldLimit)
{
	struct stat status;
	if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)
		&& ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
		const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
		if (fd < 0)
			return error_text(errno);
		UseFile(fd, status);
		return std::nullopt;
	}
	return ReadAll(STDIN_FILENO, heldLimit);
}

namespace {

// Data that cannot seek is held in memory up to this size; beyond it the
// rest goes to an unnamed temporary file, so that an endless or very
// large pipe fills no more memory than this.
constexpr size_t kInMemoryLimit = size_t(64) << 20;

// A file that vanishes with its descriptor, in TMPDIR or /tmp.
int open_spill_file()
{
	const char* folder = std::getenv("TMPDIR");
	if (folder == nullptr || *folder == '\0')
		folder = "/tmp";
	int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
		return fd;
	std::string name = std::string(folder) + "/halvorengraphe-input-XXXXXX";
	fd = ::mkostemp(name.data(), O_CLOEXEC);
	if (fd >= 0)
		::unlink(name.c_str());
	return fd;
}

}  // namespace

std::optional<std::string> InputSource::ReadAll(int fd, uint64 heldLimit)
{
	uint64 held = 0;
	std::vector<uint8> data;
	std::unique_ptr<FileIO> spill;
	auto hold = [&spill](const void* bytes, size_t size) {
		return spill->Write(bytes, size) == ssize_t(size);
	};
	try {
		uint8 chunk[65536];
		for (;;) {
			ssize_t count = ::read(fd, chunk, sizeof chunk);
			if (count < 0 && errno == EINTR)
				continue;
			if (count < 0)
				return "cannot read: " + error_text(errno);
			if (count == 0)
				break;
			held += uint64(count);
			if (held > heldLimit)
				return "larger than " + size_text(heldLimit) + ", the most held of an input "
					"that cannot seek (--max-input)";
			if (!spill && data.size() + size_t(count) > kInMemoryLimit) {
				int spillFd = open_spill_file();
				if (spillFd < 0)
					return "cannot hold the input: " + error_text(errno);
				spill = std::make_unique<FileIO>(spillFd, true);
				if (!hold(data.data(), data.size()))
					return "cannot hold the input: " + error_text(errno);
				std::vector<uint8>().swap(data);
			}
			if (spill && !hold(chunk, size_t(count)))
				return "cannot hold the input: " + error_text(errno);
			if (!spill)
				data.insert(data.end(), chunk, chunk + count);
		}
		if (spill) {
			spill->Seek(0, SEEK_SET);
			fStream = std::make_unique<BBufferIO>(std::move(spill));
		} else {
			fStream = std::make_unique<MemoryIO>(std::move(data));
		}
	} catch (const std::bad_alloc&) {
		return std::string("out of memory");
	}
	fWatched = std::make_unique<WatchedStream>(fStream.get());
	return std::nullopt;
}
