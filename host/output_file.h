// An output that appears only when it is complete: the data goes to a
// temporary file in the destination's own folder, which replaces the
// destination in one rename once the translation has succeeded. A failed
// or interrupted translation leaves the destination as it was.
#pragma once

#include <memory>
#include <string>

#include "../kits/support/position_io.h"

// Removes the temporary files of conversions in progress when the
// process is told to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT), then dies of
// the same signal. Call once, before any other thread is started: the
// signals are taken by a thread of their own, so the cleanup needs no
// async-signal-safe tricks.
void install_cleanup_on_signals();

class OutputFile {
public:
	OutputFile() = default;
	~OutputFile();  // removes the temporary file unless committed
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;

	// Creates the temporary file next to destination. On failure the
	// result is the system's error number.
	int Create(const std::string& destination);
	BPositionIO* Stream() { return fStream.get(); }

	// Makes the data durable, gives the file the destination's mode (or
	// the usual one for a new file) and renames it into place. On failure
	// the result is the system's error number and nothing is replaced.
	int Commit();

private:
	void Discard();

	std::string fDestination;
	std::string fTemporary;
	std::unique_ptr<FileIO> fStream;
};
