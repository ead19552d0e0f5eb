#include "beep.h"

#include <X11/Xlib.h>
#include <atomic>

#include "../app/application.h"
#include "thread_display.h"

thread_local _XDisplay* thread_display = nullptr;

namespace {
std::atomic<beep_hook> current_hook{nullptr};
}  // namespace

beep_hook set_beep_hook(beep_hook hook) { return current_hook.exchange(hook); }

status_t beep()
{
	if (beep_hook hook = current_hook.load())
		hook();
	Display* display = thread_display;
	// The application's connection belongs to the main thread.
	if (display == nullptr && be_app != nullptr && be_app->IsLooperThread())
		display = be_app->Display();
	if (display == nullptr)
		return B_ERROR;
	XBell(display, 0);
	XFlush(display);
	return B_OK;
}
