// Where a conversion's result goes, and when it appears there.
//
// A new name or a regular file gets the data in a temporary file of its
// own folder, named .halvorengraphe-NAME.XXXXXX (NAME shortened when the whole
// would exceed the folder's name length limit), which replaces the
// destination in one rename once the translation has succeeded: a failed
// or interrupted translation leaves the destination as it was. A link is
// followed to the file it names, one that points nowhere creating its
// target.
//
// Anything that cannot be replaced by a rename (a device, a FIFO, a
// socket, a link to an open descriptor, standard output) is opened where
// it stands; the data is held back until the translation has succeeded
// and then written into it, so a failure sends nothing on.
#pragma once

#include <memory>
#include <string>
#include <sys/stat.h>

#include "kits/support/position_io.h"
#include "host/files/output_kind.h"

// Removes the temporary files of conversions in progress when the
// process is told to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT), then dies of
// the same signal. Call once, before any other thread is started. The
// handler finds the files without a lock, so a program that converts
// starts no thread of its own to wait for the signals.
void install_cleanup_on_signals();

struct TemporarySlot;

class OutputFile {
public:
	OutputFile() = default;
	~OutputFile();  // removes the temporary file unless committed
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;

	// Opens destination, "-" being standard output. With sync, Commit
	// waits until the data is on the disk. On failure the result is the
	// system's error number (EISDIR for a folder).
	int Open(const std::string& destination, bool sync);
	BPositionIO* Stream() { return fStream.get(); }
	// What a failed Open could not create: the output named, or the folder
	// its temporary file was to be made in, when that folder refused it
	// (read-only, full): then the folder is at fault, not the file.
	std::string OpenFailureText(const std::string& name, int error) const;

	// Whether the destination is the existing file of this status.
	bool Is(const struct stat& file) const;

	// Puts the data in place: renames the temporary file over the
	// destination, with the destination's permission bits (never its
	// set-user-ID, set-group-ID or sticky bit) or the usual ones for a new
	// file, or writes the held data into the node. A file that replaces
	// another is flushed to the disk before the rename, so that after a
	// crash the name holds the old file or the new one whole; a new name
	// is flushed only when asked. On failure the result is the system's
	// error number and nothing is replaced.
	int Commit();

private:
	int OpenTemporary(const std::string& destination);
	int OpenInPlace(const InPlace& node);
	int CommitTemporary();
	int CommitInPlace();
	void Discard();
	void ReleaseSlot();

	bool fSync = false;
	std::string fDestination;
	std::string fTemporary;   // empty for a node written in place
	TemporarySlot* fSlot = nullptr;  // where the signal handler finds fTemporary
	std::string fRefusingFolder;  // where the temporary file could not be made
	int fNode = -1;           // the node written in place
	bool fTruncateNode = false;
	std::unique_ptr<BPositionIO> fStream;
};
