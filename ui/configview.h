// The settings view the add-on hands to its host: the add-on's name and
// version, a box of radio buttons for each setting and two credit lines.
// A click on a button changes its setting at once, with a beep.
//
// Without a display, a host drives the view with plain calls on its own
// thread: view->MessageReceived(&message) with the messages of
// settings_messages.h, as the buttons would send them.
#pragma once

#include "../kits/interface/radio_button.h"
#include "../kits/interface/view.h"
#include "../kits/translation/settings_messages.h"

class configview : public BView {
public:
	explicit configview(BRect frame);
	~configview() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

private:
	BRadioButton* fReadModeButtons[2];
	BRadioButton* fWriteModeButtons[2];
};
