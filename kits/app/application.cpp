#include "application.h"

#include "display_connection.h"

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
	: BLooper(signature), fSignature(signature ? signature : "")
{
	be_app = this;
	fDisplay = open_display_connection(&fInitError);
	if (fDisplay == nullptr)
		fInitStatus = B_ERROR;
}

BApplication::~BApplication()
{
	close_display_connection(fDisplay);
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
	if (IsLooperThread())
		BLooper::Quit();
	else
		PostMessage(B_QUIT_REQUESTED);
}
