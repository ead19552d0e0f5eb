#include "host/files/output_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "host/files/input_source.h"
#include "host/files/path_parts.h"

// The temporary files that exist right now, for the stop signals' handler
// to remove, in slots that it reads without a lock: a slot holds a path
// only while it is live, its buffer is never freed, and no slot ever
// leaves the list, so whatever thread the handler interrupts, it finds
// every file whole.
enum SlotState : int { kFree, kCreating, kLive };
struct TemporarySlot {
	std::atomic<int> state{kCreating};
	char* path = nullptr;
	size_t capacity = 0;
	TemporarySlot* next = nullptr;
};

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A temporary file is .halvorengraphe-NAME.XXXXXX: hidden, and telling whose
// it is and what it was to become.
constexpr const char kTemporaryPrefix[] = ".halvorengraphe-";
constexpr const char kTemporarySuffix[] = ".XXXXXX";

std::atomic<TemporarySlot*> gSlots{nullptr};
// The stop signal that came, 0 until one does. The handler sets it before
// it looks at the slots, and a thread reads it after claiming one, so
// either the handler sees the slot being created or the creating thread
// sees the signal.
std::atomic<int> gStopSignal{0};

[[noreturn]] void die_of(int signal)
{
	// Die of the signal itself, so that the caller sees how the program
	// ended.
	struct sigaction action {};
	action.sa_handler = SIG_DFL;
	::sigaction(signal, &action, nullptr);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, signal);
	pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
	::raise(signal);
	::_exit(128 + signal);
}

// Does only what is safe in a signal handler: atomics, unlink, raise.
void on_stop_signal(int signal)
{
	int none = 0;
	gStopSignal.compare_exchange_strong(none, signal);
	for (TemporarySlot* slot = gSlots.load(); slot != nullptr; slot = slot->next) {
		// Another thread is creating a file: it sends the signal again once
		// the file is in its slot.
		if (slot->state.load() == kCreating)
			return;
	}
	for (TemporarySlot* slot = gSlots.load(); slot != nullptr; slot = slot->next) {
		if (slot->state.load() == kLive)
			::unlink(slot->path);
	}
	die_of(signal);
}

sigset_t stop_signals()
{
	sigset_t set;
	sigemptyset(&set);
	for (int signal : kStopSignals)
		sigaddset(&set, signal);
	return set;
}

// A slot for a path of size bytes, claimed for creating a file: a free one
// that is large enough, or a new one.
TemporarySlot* claim_slot(size_t size)
{
	for (TemporarySlot* slot = gSlots.load(); slot != nullptr; slot = slot->next) {
		int expected = kFree;
		if (slot->capacity >= size && slot->state.compare_exchange_strong(expected, kCreating))
			return slot;
	}
	auto* slot = new TemporarySlot;
	slot->capacity = std::max<size_t>(size, PATH_MAX);
	slot->path = new char[slot->capacity];
	slot->next = gSlots.load();
	while (!gSlots.compare_exchange_weak(slot->next, slot)) {
	}
	return slot;
}

// The stop signal that came while this thread was creating a file, which
// the handler left to it, is sent again now that the file is in its slot.
void resend_stop_signal()
{
	if (int signal = gStopSignal.load())
		::raise(signal);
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
	struct sigaction action {};
	action.sa_handler = on_stop_signal;
	// One stop signal at a time on a thread: the handler of a second one
	// would find the first one's sweep half done.
	action.sa_mask = stop_signals();
	action.sa_flags = SA_RESTART;
	for (int signal : kStopSignals)
		::sigaction(signal, &action, nullptr);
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
	// The file and its slot come into being with the stop signals held
	// back on this thread, so that the handler never runs between them
	// here; on another thread it leaves the signal to this one.
	const sigset_t stops = stop_signals();
	sigset_t before;
	pthread_sigmask(SIG_BLOCK, &stops, &before);
	TemporarySlot* slot = claim_slot(name.size() + 1);
	int fd = -1;
	int error = EINTR;
	if (gStopSignal.load() == 0) {
		fd = ::mkostemp(name.data(), O_CLOEXEC);
		error = errno;
	}
	if (fd >= 0) {
		std::memcpy(slot->path, name.c_str(), name.size() + 1);
		fSlot = slot;
		fTemporary = name;
	}
	slot->state.store(fd >= 0 ? kLive : kFree);
	pthread_sigmask(SIG_SETMASK, &before, nullptr);
	resend_stop_signal();
	if (fd < 0) {
		fRefusingFolder = folder_of(destination);
		return error;
	}
	fStream = std::make_unique<FileIO>(fd, true);
	return 0;
}

void OutputFile::ReleaseSlot()
{
	fSlot->state.store(kFree);
	fSlot = nullptr;
	fTemporary.clear();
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
	// A signal that comes after the rename finds no file by the slot's
	// name, and removes nothing.
	if (::rename(fTemporary.c_str(), fDestination.c_str()) != 0)
		return errno;  // the destructor removes the temporary file
	ReleaseSlot();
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
	::unlink(fTemporary.c_str());
	ReleaseSlot();
}
