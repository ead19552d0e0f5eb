/*
 * Draws a border whose top edge is interrupted by a label. Setters store the new state and
 * invalidate; Draw() works out everything else from the font and bounds, painting border, label
 * background and text in that order.
 */
#include "box.h"

#include <cmath>

namespace {

// A factor below 1 darkens: 216 at 0.6 is 129.6, stored as 130. Alpha is kept.
rgb_color shade(rgb_color color, float factor)
{
	auto scale = [&](uint8 value) { return uint8(std::lround(float(value) * factor)); };
	return rgb_color{scale(color.red), scale(color.green), scale(color.blue), color.alpha};
}

constexpr float kLabelLeft = 8.0f;
constexpr float kLabelPadding = 2.0f;

}  // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags), fBorder(border)
{
	SetFont(be_bold_font);
}

void BBox::SetLabel(const char* label)
{
	fLabel = label ? label : "";
	Invalidate();
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

void BBox::AttachedToWindow() { AdoptParentColors(); }

void BBox::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height metrics;
	GetFontHeight(&metrics);
	// With a label, the top edge runs through the middle of its text.
	float top = fLabel.empty() ? 0.0f : float(int((metrics.ascent + metrics.descent) / 2.0f));
	BRect border(0, top, bounds.right, bounds.bottom);

	if (fBorder == B_FANCY_BORDER) {
		// An etched line: a shadow and, one pixel further in, a highlight.
		SetHighColor(shade(ViewColor(), 0.6f));
		StrokeRect(BRect(border.left, border.top, border.right - 1, border.bottom - 1));
		SetHighColor(255, 255, 255);
		StrokeRect(BRect(border.left + 1, border.top + 1, border.right, border.bottom));
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(shade(ViewColor(), 0.6f));
		StrokeRect(border);
	}

	if (!fLabel.empty()) {
		float width = StringWidth(fLabel.c_str());
		SetHighColor(ViewColor());
		// Covers the border behind the label in the view's own colour, so it must follow the
		// strokes and precede the text.
		FillRect(BRect(kLabelLeft - kLabelPadding, 0, kLabelLeft + width + kLabelPadding,
			metrics.ascent + metrics.descent));
		SetHighColor(0, 0, 0);
		DrawString(fLabel.c_str(), BPoint(kLabelLeft, float(int(metrics.ascent + 0.5f))));
	}
}
