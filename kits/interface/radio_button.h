// A radio button: one choice of a group. The buttons that share a parent
// view form the group; turning one on turns the others off.
#pragma once

#include "control.h"

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);

	void SetValue(int32 value) override;

	void Draw(BRect updateRect) override;
	// A click chooses the button when the mouse goes up over it.
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	// Space chooses the focused button.
	void KeyDown(const char* bytes, int32 numBytes) override;

private:
	void Choose();

	bool fPressed = false;
};
