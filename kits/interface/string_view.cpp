/*
 * Shows one line of text from the left edge, centred vertically, on its parent's background; a
 * null text becomes an empty string.
 */
#include "string_view.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), fText(text ? text : "")
{
}

void BStringView::SetText(const char* text)
{
	fText = text ? text : "";
	Invalidate();
}

void BStringView::AttachedToWindow() { AdoptParentColors(); }

void BStringView::Draw(BRect)
{
	DrawString(fText.c_str(), BPoint(0, CenteredBaseline(Bounds().Height())));
}
