#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The temporary files that exist right now. Creating, renaming and
// removing one happen under the lock, so the signal thread, which takes
// the lock and never gives it back, sees every file that exists.
std::mutex gTemporariesLock;
std::set<std::string> gTemporaries;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

std::string folder_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file gets what the user's umask allows of rw-rw-rw-; a file that
// is replaced keeps its own mode.
mode_t mode_for(const std::string& destination)
{
	struct stat existing;
	if (::stat(destination.c_str(), &existing) == 0)
		return existing.st_mode & 07777;
	mode_t mask = ::umask(0);
	::umask(mask);
	return 0666 & ~mask;
}

}  // namespace

void install_cleanup_on_signals()
{
	sigset_t set = stop_signals();
	pthread_sigmask(SIG_BLOCK, &set, nullptr);
	std::thread(wait_for_stop_signal, set).detach();
}

OutputFile::~OutputFile()
{
	Discard();
}

int OutputFile::Create(const std::string& destination)
{
	fDestination = destination;
	std::string name = folder_of(destination) + "/." + name_of(destination) + ".XXXXXX";
	std::lock_guard<std::mutex> lock(gTemporariesLock);
	int fd = ::mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0)
		return errno;
	fTemporary = name;
	gTemporaries.insert(fTemporary);
	fStream = std::make_unique<FileIO>(fd, true);
	return 0;
}

int OutputFile::Commit()
{
	const int fd = fStream->Descriptor();
	if (::fchmod(fd, mode_for(fDestination)) != 0 || ::fsync(fd) != 0) {
		int error = errno;
		Discard();
		return error;
	}
	fStream.reset();
	std::lock_guard<std::mutex> lock(gTemporariesLock);
	if (::rename(fTemporary.c_str(), fDestination.c_str()) != 0)
		return errno;  // the destructor removes the temporary file
	gTemporaries.erase(fTemporary);
	fTemporary.clear();
	return 0;
}

void OutputFile::Discard()
{
	fStream.reset();
	if (fTemporary.empty())
		return;
	std::lock_guard<std::mutex> lock(gTemporariesLock);
	::unlink(fTemporary.c_str());
	gTemporaries.erase(fTemporary);
	fTemporary.clear();
}
