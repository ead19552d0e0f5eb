// thumbnail IN OUT: a PNG of the input, shrunk to fit a square, written
// into the file OUT itself. Thumbnail services create that file, keep a
// descriptor on it and read the thumbnail through the descriptor, so the
// file must stay the same one: it is truncated and filled, not replaced
// by a new file as convert replaces its outputs. The thumbnail is made
// whole in memory first and the room for it is taken before OUT is
// touched, so a failure leaves OUT as it was.
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/commands/commands.h"
#include "host/files/input_source.h"

namespace {

// Whether a file of size bytes may be written at all under the process's
// file size limit (ulimit -f).
bool within_size_limit(uint64 size)
{
	rlimit limit{};
	return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
		|| size <= uint64(limit.rlim_cur);
}

// The thumbnail goes over the file's old bytes from the start and the
// rest is cut off after: the room for it is taken first, so that a full
// disk or the size limit fails the thumbnail while OUT is as it was.
int fill_regular_file(int fd, const std::vector<uint8>& data)
{
	if (!within_size_limit(data.size()))
		return EFBIG;
	if (!data.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(data.size())) != 0
		&& errno != EOPNOTSUPP && errno != ENOSYS)
		return errno;
	for (size_t done = 0; done < data.size();) {
		const ssize_t count = ::pwrite(fd, data.data() + done, data.size() - done, off_t(done));
		if (count < 0 && errno != EINTR)
			return errno;
		if (count > 0)
			done += size_t(count);
	}
	return ::ftruncate(fd, off_t(data.size())) == 0 ? 0 : errno;
}

// A device or a pipe has nothing to keep; it takes the PNG as it is.
int fill_node(int fd, const std::vector<uint8>& data)
{
	for (size_t done = 0; done < data.size();) {
		const ssize_t count = ::write(fd, data.data() + done, data.size() - done);
		if (count < 0 && errno != EINTR)
			return errno;
		if (count > 0)
			done += size_t(count);
	}
	return 0;
}

std::optional<std::string> fill_in_place(const std::string& path, const std::vector<uint8>& data)
{
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
	if (fd < 0)
		return "cannot open " + path + ": " + error_text(errno);
	struct stat status;
	int error = ::fstat(fd, &status) != 0 ? errno
		: S_ISREG(status.st_mode) ? fill_regular_file(fd, data) : fill_node(fd, data);
	if (::close(fd) != 0 && error == 0)
		error = errno;
	if (error != 0)
		return "cannot write " + path + ": " + error_text(error);
	return std::nullopt;
}

std::optional<std::string> thumbnail_into(const TranslatorRoster& roster,
	const ThumbnailRequest& request)
{
	InputSource source;
	if (auto failure = source.Open(request.input, request.limits.heldBytes))
		return failure;
	struct stat existing;
	if (source.FileStatus() && ::stat(request.output.c_str(), &existing) == 0
		&& existing.st_dev == source.FileStatus()->st_dev
		&& existing.st_ino == source.FileStatus()->st_ino)
		return "the output " + request.output + " is the input itself";
	MemoryIO thumbnail;
	WatchedStream output(&thumbnail);
	ConversionRequest conversion{request.input, request.output, *image_type_named("png"),
		request.size, 1, false, request.limits};
	if (auto failure = translate_into(roster, source.Stream(), conversion, output))
		return failure;
	return fill_in_place(request.output, thumbnail.Contents());
}

}  // namespace

int make_thumbnail(const TranslatorRoster& roster, const ThumbnailRequest& request)
{
	if (auto failure = thumbnail_into(roster, request)) {
		report_failure(request.input, *failure);
		return kSomeFailed;
	}
	return kAllSucceeded;
}
