// A view that shows one line of text.
#pragma once

#include <string>

#include "view.h"

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

	void SetText(const char* text);
	// Points into fText's own storage, so a later SetText() or the deletion of the view can leave
	// the pointer dangling.
	const char* Text() const { return fText.c_str(); }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

private:
	std::string fText;
};
