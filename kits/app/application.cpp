/*
 * Ties the main thread's loop to the display connection and to the other loopers, which are ended
 * before Run() returns.
 */
#include "application.h"

#include "display_entries.h"
#include "display_part.h"

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
	: BLooper(signature), fSignature(signature ? signature : "")
{
	be_app = this;
	// Whether there is a display at all, told at start-up.
	auto* open = display_entry<decltype(display_open_connection)>("display_open_connection",
		&fInitError);
	fDisplay = open != nullptr ? open(&fInitError) : nullptr;
	if (fDisplay == nullptr)
		fInitStatus = B_ERROR;
}

BApplication::~BApplication()
{
	if (fDisplay != nullptr)
		display_entry<decltype(display_close_connection)>("display_close_connection")(fDisplay);
	if (be_app == this)
		be_app = nullptr;
}

thread_id BApplication::Run()
{
	Loop();
	quit_running_loopers();
	return 0;
}

void BApplication::Quit()
{
	// Elsewhere the request goes through the queue, so QuitRequested() may still refuse it; once
	// it agrees, DispatchMessage() calls Quit() again on the looper's thread.
	if (IsLooperThread())
		BLooper::Quit();
	else
		PostMessage(B_QUIT_REQUESTED);
}
