#include "host/files/standard_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "host/files/input_source.h"

void guard_standard_descriptors()
{
	for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
		if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
			::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
	}
}

namespace {

std::atomic<int> gNotedError{0};

}  // namespace

void note_standard_output_error(int error)
{
	gNotedError = error;
}

std::optional<std::string> standard_output_failure()
{
	errno = 0;
	if (std::fflush(stdout) == 0 && !std::ferror(stdout) && gNotedError == 0)
		return std::nullopt;
	// The reason of the last failed write; it is gone when the failure
	// happened while an earlier buffer went out and nothing was left.
	const int error = errno != 0 ? errno : gNotedError != 0 ? gNotedError.load() : EIO;
	return error_text(error);
}
