/*
 * Draws a radio button and turns clicks and the space key into a choice. Mouse and keyboard both
 * end in Choose(), which sets the value and then invokes the control. SetValue() clears the
 * siblings itself, so a value set by the program keeps the group exclusive too. The group is
 * stored nowhere: it is looked up among the parent's children at each call.
 */
#include "radio_button.h"

namespace {

constexpr float kMarkSize = 12.0f;
constexpr float kLabelGap = 4.0f;
constexpr rgb_color kMarkEdge{96, 96, 96, 255};
constexpr rgb_color kMarkFace{255, 255, 255, 255};
constexpr rgb_color kMarkPressed{200, 200, 200, 255};
constexpr rgb_color kMarkDot{32, 32, 32, 255};
constexpr rgb_color kFocusLine{0, 0, 229, 255};

}  // namespace

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

void BRadioButton::SetValue(int32 value)
{
	// Turning a button off leaves its siblings alone, so a group can have none on.
	if (value != B_CONTROL_OFF && Parent() != nullptr) {
		for (int32 i = 0; i < Parent()->CountChildren(); i++) {
			auto* sibling = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
			if (sibling != nullptr && sibling != this)
				sibling->BControl::SetValue(B_CONTROL_OFF);
		}
	}
	BControl::SetValue(value);
}

void BRadioButton::Draw(BRect)
{
	float height = Bounds().Height();
	// Truncating puts the mark on a whole pixel: a height of 17 gives (17 - 12) / 2 = 2.5, so top
	// is 2.
	float top = float(int((height - kMarkSize) / 2.0f));
	BRect mark(1, top, 1 + kMarkSize, top + kMarkSize);
	SetHighColor(fPressed ? kMarkPressed : kMarkFace);
	FillEllipse(mark);
	SetHighColor(kMarkEdge);
	StrokeEllipse(mark);
	if (Value() != B_CONTROL_OFF) {
		SetHighColor(kMarkDot);
		FillEllipse(BRect(mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3));
	}

	float textLeft = mark.right + kLabelGap;
	float baseline = CenteredBaseline(height);
	SetHighColor(0, 0, 0);
	DrawString(Label(), BPoint(textLeft, baseline));
	if (IsFocus()) {
		SetHighColor(kFocusLine);
		StrokeLine(BPoint(textLeft, baseline + 2), BPoint(textLeft + StringWidth(Label()), baseline + 2));
	}
}

void BRadioButton::MouseDown(BPoint)
{
	fPressed = true;
	Invalidate();
}

void BRadioButton::MouseUp(BPoint where)
{
	// The press ends wherever the mouse goes up, so a release outside the bounds restores the
	// plain face without choosing.
	bool wasPressed = fPressed;
	fPressed = false;
	Invalidate();
	BRect bounds = Bounds();
	if (wasPressed && where.x >= 0 && where.y >= 0 && where.x < bounds.right
		&& where.y < bounds.bottom)
		Choose();
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_SPACE)
		Choose();
	else
		BControl::KeyDown(bytes, numBytes);
}

void BRadioButton::Choose()
{
	SetValue(B_CONTROL_ON);
	Invoke();
}
