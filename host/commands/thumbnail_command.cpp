// thumbnail IN OUT: a PNG of the input, shrunk to fit a square, written
// into the file OUT itself. Thumbnail services create that file, keep a
// descriptor on it and read the thumbnail through the descriptor, so the
// file must stay the same one: it is truncated and filled, not replaced
// by a new file as convert replaces its outputs. The thumbnail is made in
// memory first, so a failure leaves OUT as it was.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/commands/commands.h"
#include "host/files/input_source.h"

namespace {

std::optional<std::string> fill_in_place(const std::string& path, const std::vector<uint8>& data)
{
	const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
	if (fd < 0)
		return "cannot open " + path + ": " + error_text(errno);
	// A device or a pipe has nothing to truncate; it takes the PNG as it is.
	struct stat status;
	int error = ::fstat(fd, &status) != 0 ? errno
		: !S_ISREG(status.st_mode) || ::ftruncate(fd, 0) == 0 ? 0 : errno;
	for (size_t done = 0; error == 0 && done < data.size();) {
		const ssize_t count = ::write(fd, data.data() + done, data.size() - done);
		if (count < 0 && errno != EINTR)
			error = errno;
		else if (count > 0)
			done += size_t(count);
	}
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
