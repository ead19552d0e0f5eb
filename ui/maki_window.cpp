/*
 * Passes a request to close the window on to the application as a quit request, so be_app must
 * exist by then.
 */
#include "maki_window.h"

#include "../kits/app/application.h"

MAKIWindow::MAKIWindow(BRect frame, const char* title, window_type type, uint32 flags)
	: BWindow(frame, title, type, flags, B_CURRENT_WORKSPACE)
{
}

MAKIWindow::~MAKIWindow() = default;

bool MAKIWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
