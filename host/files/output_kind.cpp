#include "host/files/output_kind.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/path_parts.h"

namespace {

// As many links as the system itself follows before it gives ELOOP.
constexpr int kMostLinks = 40;

bool all_digits(const std::string& text)
{
	return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A link in a process's descriptor folder (/proc/PID/fd, or the
// /proc/PID/task/TID/fd of a thread; /proc/self/fd and /dev/fd lead
// there) stands for an open descriptor, whatever its target's name says.
// The descriptor number is given when the process is this one.
bool is_descriptor_link(const std::string& link, int* ownDescriptor)
{
	char resolved[PATH_MAX];
	if (::realpath(folder_of(link).c_str(), resolved) == nullptr)
		return false;
	const std::string folder = resolved;
	const std::string proc = "/proc/";
	if (folder.compare(0, proc.size(), proc) != 0 || name_of(folder) != "fd")
		return false;
	const std::string process = folder.substr(proc.size(), folder.find('/', proc.size()) - proc.size());
	const std::string name = name_of(link);
	if (all_digits(process) && std::stol(process) == long(::getpid()) && all_digits(name))
		*ownDescriptor = std::stoi(name);
	return true;
}

// The system's rule for links in a folder that anyone may write and only
// owners may delete from (/tmp): such a link is followed only by its
// owner, or when it belongs to the folder's owner, so that nobody can
// plant one there that leads another user's writes to his files. The
// links of an output are followed here, by name, so the rule is applied
// here too, whether the system enforces it or not.
bool may_follow(const std::string& link, const struct stat& linkStatus)
{
	struct stat folder;
	if (::stat(folder_of(link).c_str(), &folder) != 0)
		return false;
	const bool sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
	return !sticky || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folder.st_uid;
}

std::string link_target(const std::string& link, int* error)
{
	std::string target(PATH_MAX, '\0');
	const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
	if (length < 0) {
		*error = errno;
		return {};
	}
	target.resize(size_t(length));
	if (!target.empty() && target[0] == '/')
		return target;
	return folder_of(link) + "/" + target;
}

}  // namespace

OutputKind output_kind(const std::string& original)
{
	std::string path = original;
	for (int links = 0; links <= kMostLinks; links++) {
		struct stat status;
		if (::lstat(path.c_str(), &status) != 0)
			return errno == ENOENT ? OutputKind(NewName{path}) : OutputKind(errno);
		if (S_ISREG(status.st_mode))
			return RegularFile{path};
		if (S_ISDIR(status.st_mode))
			return EISDIR;
		if (!S_ISLNK(status.st_mode))
			return InPlace{path, -1, S_ISSOCK(status.st_mode)};
		InPlace descriptor{path};
		if (is_descriptor_link(path, &descriptor.ownDescriptor))
			return descriptor;
		if (!may_follow(path, status))
			return EACCES;
		int error = 0;
		path = link_target(path, &error);
		if (error != 0)
			return error;
	}
	return ELOOP;
}
