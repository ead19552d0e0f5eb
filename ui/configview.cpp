/*
 * Builds the settings view and ties its radio buttons to the two atomic settings. The constructor
 * lays out the text lines and both boxes, keeping pointers to the buttons. Attaching the view to a
 * window aims the buttons at it and shows the current settings. A click then comes back as a
 * message whose int8 field is the new value, which MessageReceived stores.
 */
#include "configview.h"

#include "../kits/interface/beep.h"
#include "../kits/interface/box.h"
#include "../kits/interface/string_view.h"
#include "settings.h"

namespace {

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;

struct TextLine {
	const char* name;
	BRect frame;
	const char* text;
};

constexpr TextLine kTextLines[] = {
	{"title", BRect(10, 3, 190, 20), "Halvorengraphe  (MAKI/MAG)"},
	{"ver", BRect(40, 20, 180, 37), "ver.0.02     1999.4.11"},
	{"program", BRect(10, 113, 190, 130), "Program by its authors"},
	{"format", BRect(10, 130, 190, 147), "MAKI/MAG by their designers"},
};

// What differs between the two boxes. labels points to the first row of a name table, so labels[i]
// is the name of value i.
struct ModeBox {
	const char* name;
	BRect frame;
	const char* label;
	uint32 what;
	const char* field;
	const char (*labels)[kModeNameSize];
};

constexpr rgb_color kViewColor{233, 255, 233, 255};
constexpr rgb_color kLowColor{122, 155, 122, 255};

// A box of two radio buttons, button i standing for the setting's value i.
BBox* make_mode_box(const ModeBox& mode, BRadioButton* buttons[2])
{
	auto* box = new BBox(mode.frame, mode.name, kFollowLeftTop,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	box->SetLabel(mode.label);
	for (int8 i = 0; i < 2; i++) {
		// The message carries the button's index, which is the very value stored on a click.
		auto* message = new BMessage(mode.what);
		message->AddInt8(mode.field, i);
		// Gives tops of 15 and 30, so the buttons end at 45, within the box's height of 54.
		float top = 15.0f + 15.0f * float(i);
		buttons[i] = new BRadioButton(BRect(5, top, 95, top + 15), "radiobutton",
			mode.labels[i], message, kFollowLeftTop, B_WILL_DRAW | B_NAVIGABLE);
		box->AddChild(buttons[i]);
	}
	return box;
}

// Each button is set explicitly, so that a view attached again after a
// change shows the setting and not what it showed before.
void show_setting(BView* target, BRadioButton* const buttons[2], int8 value)
{
	for (int8 i = 0; i < 2; i++) {
		// Without this target the clicks would not be sure to reach the view's MessageReceived.
		buttons[i]->SetTarget(target);
		// A value other than 0 or 1 leaves both buttons off.
		buttons[i]->SetValue(value == i ? B_CONTROL_ON : B_CONTROL_OFF);
	}
}

}  // namespace

configview::configview(BRect frame) : BView(frame, "Halvorengraphe Settings", 2, B_WILL_DRAW)
{
	for (const TextLine& line : kTextLines) {
		auto* view = new BStringView(line.frame, line.name, line.text, kFollowLeftTop, B_WILL_DRAW);
		view->SetFont(be_bold_font, B_FONT_ALL);
		AddChild(view);
	}
	// make_mode_box also fills the button array, which AttachedToWindow relies on.
	AddChild(make_mode_box({"box1", BRect(0, 48, 100, 102), "read", kReadModeMessage,
							   kReadModeField, rmode_name},
		fReadModeButtons));
	AddChild(make_mode_box({"box2", BRect(100, 48, 200, 102), "write(MAG)", kWriteModeMessage,
							   kWriteModeField, wmode_name},
		fWriteModeButtons));
}

configview::~configview() = default;

void configview::AttachedToWindow()
{
	SetViewColor(kViewColor);
	SetLowColor(kLowColor);
	show_setting(this, fReadModeButtons, rmode.load());
	show_setting(this, fWriteModeButtons, wmode.load());
}

void configview::MessageReceived(BMessage* message)
{
	// Left unset, and read only after FindInt8 succeeds; a message lacking the field beeps but
	// changes nothing.
	int8 value;
	switch (message->what) {
		case kReadModeMessage:
			beep();
			if (message->FindInt8(kReadModeField, &value) == B_OK)
				rmode.store(value);
			break;
		case kWriteModeMessage:
			beep();
			if (message->FindInt8(kWriteModeField, &value) == B_OK)
				wmode.store(value);
			break;
		default:
			BView::MessageReceived(message);
	}
}
