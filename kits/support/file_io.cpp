#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "position_io.h"

status_t status_from_errno(int error)
{
	switch (error) {
		case 0: return B_OK;
		case ENOMEM: return B_NO_MEMORY;
		case EACCES:
		case EPERM: return B_PERMISSION_DENIED;
		case ENOENT: return B_ENTRY_NOT_FOUND;
		case EINVAL: return B_BAD_VALUE;
		case ESPIPE: return B_NOT_ALLOWED;
		default: return B_IO_ERROR;
	}
}

FileIO::FileIO(int fd, bool owns) : fFd(fd), fOwns(owns) {}

FileIO::~FileIO()
{
	if (fOwns && fFd >= 0)
		::close(fFd);
}

// Pipes and terminals deliver less than asked before the end; a stream
// read means "this many bytes unless the data ends", so keep reading.
ssize_t FileIO::Read(void* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = ::read(fFd, static_cast<uint8*>(buffer) + done, size - done);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return done > 0 ? ssize_t(done) : status_from_errno(errno);
		}
		if (n == 0)
			break;
		done += size_t(n);
	}
	return ssize_t(done);
}

ssize_t FileIO::Write(const void* buffer, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = ::write(fFd, static_cast<const uint8*>(buffer) + done, size - done);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return status_from_errno(errno);
		}
		done += size_t(n);
	}
	return ssize_t(done);
}

off_t FileIO::Seek(off_t position, int whence)
{
	off_t result = ::lseek(fFd, position, whence);
	return result < 0 ? status_from_errno(errno) : result;
}

off_t FileIO::Position() const
{
	off_t result = ::lseek(fFd, 0, SEEK_CUR);
	return result < 0 ? status_from_errno(errno) : result;
}

status_t FileIO::SetSize(off_t size)
{
	if (::ftruncate(fFd, size) == 0)
		return B_OK;
	const int error = errno;
	// A pipe or terminal cannot be sized; its length is simply what gets
	// written.
	struct stat status;
	if (error == EINVAL && ::fstat(fFd, &status) == 0 && !S_ISREG(status.st_mode))
		return B_OK;
	return status_from_errno(error);
}
