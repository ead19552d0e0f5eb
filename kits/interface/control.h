// A control: a view with a label and a value that sends its message to
// its target when the user changes it.
#pragma once

#include <string>

#include "../app/invoker.h"
#include "view.h"

class BControl : public BView, public BInvoker {
public:
	// The control owns the message.
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);

	void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }

	void AttachedToWindow() override;

private:
	std::string fLabel;
	int32 fValue = B_CONTROL_OFF;
};
