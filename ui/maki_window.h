// The settings application's window, which ends the application when it
// closes.
#pragma once

#include "../kits/interface/window.h"

class MAKIWindow : public BWindow {
public:
	MAKIWindow(BRect frame, const char* title, window_type type, uint32 flags);
	~MAKIWindow() override;

	bool QuitRequested() override;
};
