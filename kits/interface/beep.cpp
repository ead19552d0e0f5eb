#include "beep.h"

#include <atomic>

#include "../app/application.h"
#include "../app/display_part.h"
#include "display_entries.h"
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
	_XDisplay* display = thread_display;
	// The application's connection belongs to the main thread.
	if (display == nullptr && be_app != nullptr && be_app->IsLooperThread())
		display = be_app->Display();
	if (display == nullptr)
		return B_ERROR;
	// A connection exists, so the display part that made it is loaded.
	static auto* ring = display_entry<decltype(display_ring_bell)>("display_ring_bell");
	if (ring == nullptr)
		return B_ERROR;
	ring(display);
	return B_OK;
}
