/*
 * Holds the label and value shared by controls, redrawing when they change, and picks the window
 * as default target.
 */
#include "control.h"

#include "window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
	  fLabel(label ? label : "")
{
}

void BControl::SetLabel(const char* label)
{
	fLabel = label ? label : "";
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// Setting the same value again causes no redraw; no message is sent from here either way.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::AttachedToWindow()
{
	AdoptParentColors();
	// Until something else is named, the control reports to its window.
	if (Target() == nullptr)
		SetTarget(Window());
}
