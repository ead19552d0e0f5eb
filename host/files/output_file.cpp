#include "host/files/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "host/files/input_source.h"
#include "host/files/path_parts.h"

namespace {

// The temporary files that exist right now. Creating, renaming and
// removing one happen under the lock, so the signal thread, which takes
// the lock and never gives it back, sees every file that exists.
std::mutex gTemporariesLock;
std::set<std::string> gTemporaries;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A temporary file is .halvorengraphe-NAME.XXXXXX: hidden, and telling whose
// it is and what it was to become.
constexpr const char kTemporaryPrefix[] = ".halvorengraphe-";
constexpr const char kTemporarySuffix[] = ".XXXXXX";

sigset_t stop_signals()
{
	sigset_t set;
	sigemptyset(&set);
	for (int signal : kStopSignals)
		sigaddset(&set, signal);
	return set;
}

[[noreturn]] void wait_for_stop_signal(sigset_t set)
{
	int signal = 0;
	while (sigwait(&set, &signal) != 0) {
	}
	gTemporariesLock.lock();
	for (const std::string& path : gTemporaries)
		::unlink(path.c_str());
	// Die of the signal itself, so that the caller sees how the program
	// ended.
	std::signal(signal, SIG_DFL);
	pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
	::raise(signal);
	::_exit(128 + signal);
}

// The temporary file's template for destination, its name shortened to
// fit the folder's limit; a multibyte character is never cut in two.
std::string temporary_template(const std::string& destination)
{
	const std::string folder = folder_of(destination);
	long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
	if (limit <= 0)
		limit = NAME_MAX;
	const size_t added = sizeof kTemporaryPrefix - 1 + sizeof kTemporarySuffix - 1;
	std::string name = name_of(destination);
	if (name.size() + added > size_t(limit)) {
		size_t end = size_t(limit) > added ? size_t(limit) - added : 0;
		while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
			end--;
		name.resize(end);
	}
	return folder + "/" + kTemporaryPrefix + name + kTemporarySuffix;
}

// A new file gets what the user's umask allows of rw-rw-rw-; a file that
// is replaced keeps its permission bits, but not the set-user-ID,
// set-group-ID and sticky bits, which were given to that file alone.
mode_t mode_for(const std::string& destination, std::optional<struct stat>* replaced)
{
	struct stat existing;
	if (::stat(destination.c_str(), &existing) == 0) {
		*replaced = existing;
		return existing.st_mode & 0777;
	}
	mode_t mask = ::umask(0);
	::umask(mask);
	return 0666 & ~mask;
}

// A file that is replaced keeps its owner and group as far as the caller
// may give them: root gives both, another user may give a group of his
// own, and otherwise the new file is the caller's, as any file he writes.
void keep_owner(int fd, const struct stat& replaced)
{
	if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0
		&& ::fchown(fd, uid_t(-1), replaced.st_gid) != 0) {
		// Neither could be given: the new file is the caller's.
	}
}

// Flushes what fsync can flush; pipes, terminals and the like have
// nothing to flush and say so with EINVAL.
int flush_to_disk(int fd)
{
	if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS)
		return 0;
	return errno;
}

int flush_folder(const std::string& folder)
{
	int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	int error = flush_to_disk(fd);
	::close(fd);
	return error;
}

int connect_socket(const std::string& path)
{
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof address.sun_path) {
		errno = ENAMETOOLONG;
		return -1;
	}
	std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
	int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
		int error = errno;
		::close(fd);
		errno = error;
		return -1;
	}
	return fd;
}

int write_all(int fd, const std::vector<uint8>& data)
{
	for (size_t done = 0; done < data.size();) {
		ssize_t count = ::write(fd, data.data() + done, data.size() - done);
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0)
			return errno;
		done += size_t(count);
	}
	return 0;
}

}  // namespace

void install_cleanup_on_signals()
{
	sigset_t set = stop_signals();
	pthread_sigmask(SIG_BLOCK, &set, nullptr);
	try {
		std::thread(wait_for_stop_signal, set).detach();
	} catch (const std::system_error&) {
		// No thread to take the signals (ulimit -u): they end the program
		// as they would any other, and a temporary file may stay.
		pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
	}
}

OutputFile::~OutputFile()
{
	Discard();
}

int OutputFile::Open(const std::string& destination, bool sync)
{
	fSync = sync;
	if (destination == "-")
		return OpenInPlace(InPlace{"-", STDOUT_FILENO});
	OutputKind kind = output_kind(destination);
	if (const int* error = std::get_if<int>(&kind))
		return *error;
	if (const InPlace* node = std::get_if<InPlace>(&kind))
		return OpenInPlace(*node);
	if (const NewName* name = std::get_if<NewName>(&kind))
		return OpenTemporary(name->path);
	return OpenTemporary(std::get<RegularFile>(kind).path);
}

int OutputFile::OpenTemporary(const std::string& destination)
{
	fDestination = destination;
	std::string name = temporary_template(destination);
	std::lock_guard<std::mutex> lock(gTemporariesLock);
	int fd = ::mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0) {
		fRefusingFolder = folder_of(destination);
		return errno;
	}
	fTemporary = name;
	gTemporaries.insert(fTemporary);
	fStream = std::make_unique<FileIO>(fd, true);
	return 0;
}

int OutputFile::OpenInPlace(const InPlace& node)
{
	fDestination = node.path;
	// A descriptor of this process is taken as it is, with its position
	// and its append mode (">> log" appends), and whatever it is open on.
	if (node.ownDescriptor >= 0)
		fNode = ::fcntl(node.ownDescriptor, F_DUPFD_CLOEXEC, 0);
	else if (node.socket)
		fNode = connect_socket(node.path);
	else
		fNode = ::open(node.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
	if (fNode < 0)
		return errno;
	// A regular file reached through another process's descriptor is
	// written from its start, as a file named directly would be.
	struct stat status;
	fTruncateNode = node.ownDescriptor < 0 && ::fstat(fNode, &status) == 0
		&& S_ISREG(status.st_mode);
	fStream = std::make_unique<MemoryIO>();
	return 0;
}

std::string OutputFile::OpenFailureText(const std::string& name, int error) const
{
	if (!fRefusingFolder.empty())
		return "cannot write into the folder " + fRefusingFolder + ": " + error_text(error);
	return "cannot create " + name + ": " + error_text(error);
}

bool OutputFile::Is(const struct stat& file) const
{
	struct stat status;
	const bool found = fNode >= 0 ? ::fstat(fNode, &status) == 0
		: ::stat(fDestination.c_str(), &status) == 0;
	return found && S_ISREG(status.st_mode) && status.st_dev == file.st_dev
		&& status.st_ino == file.st_ino;
}

int OutputFile::Commit()
{
	return fNode >= 0 ? CommitInPlace() : CommitTemporary();
}

int OutputFile::CommitTemporary()
{
	const int fd = static_cast<FileIO*>(fStream.get())->Descriptor();
	std::optional<struct stat> replaced;
	const mode_t mode = mode_for(fDestination, &replaced);
	const bool replacing = replaced.has_value();
	if (replacing)
		keep_owner(fd, *replaced);
	int error = ::fchmod(fd, mode) != 0 ? errno : 0;
	if (error == 0 && (replacing || fSync))
		error = flush_to_disk(fd);
	if (error != 0) {
		Discard();
		return error;
	}
	fStream.reset();
	{
		std::lock_guard<std::mutex> lock(gTemporariesLock);
		if (::rename(fTemporary.c_str(), fDestination.c_str()) != 0)
			return errno;  // the destructor removes the temporary file
		gTemporaries.erase(fTemporary);
		fTemporary.clear();
	}
	return fSync ? flush_folder(folder_of(fDestination)) : 0;
}

int OutputFile::CommitInPlace()
{
	const auto& data = static_cast<MemoryIO*>(fStream.get())->Contents();
	int error = fTruncateNode && ::ftruncate(fNode, 0) != 0 ? errno : 0;
	if (error == 0)
		error = write_all(fNode, data);
	if (error == 0 && fSync)
		error = flush_to_disk(fNode);
	if (::close(fNode) != 0 && error == 0)
		error = errno;
	fNode = -1;
	fStream.reset();
	return error;
}

void OutputFile::Discard()
{
	fStream.reset();
	if (fNode >= 0) {
		::close(fNode);
		fNode = -1;
	}
	if (fTemporary.empty())
		return;
	std::lock_guard<std::mutex> lock(gTemporariesLock);
	::unlink(fTemporary.c_str());
	gTemporaries.erase(fTemporary);
	fTemporary.clear();
}
