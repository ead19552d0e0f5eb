// The application: the looper of the program's main thread.
#pragma once

#include <string>

#include "looper.h"

struct _XDisplay;

class BApplication : public BLooper {
public:
	// Connects to the display; InitCheck() reports whether that worked.
	// Without a display the application still runs its loop, but it can
	// show no windows.
	explicit BApplication(const char* signature);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }
	// Why InitCheck() failed, in a few words.
	const char* InitError() const { return fInitError.c_str(); }
	const char* Signature() const { return fSignature.c_str(); }

	// Runs the loop on the calling thread until the application quits,
	// then quits every window still open and waits for it to go.
	thread_id Run() override;
	void Quit() override;

	// The application's own display connection, or null.
	_XDisplay* Display() const { return fDisplay; }

private:
	std::string fSignature;
	status_t fInitStatus = B_OK;
	std::string fInitError;
	_XDisplay* fDisplay = nullptr;
};

// The one application object of the process, while it exists.
extern BApplication* be_app;
