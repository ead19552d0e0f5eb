// The settings view: its tree, the button states it starts with, the
// settings its messages change, and the host's two calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "addon/exports.h"
#include "codecs/mag_format.h"
#include "kits/interface/beep.h"
#include "kits/interface/bitmap_painter.h"
#include "kits/interface/box.h"
#include "kits/interface/string_view.h"
#include "kits/interface/window.h"
#include "kits/support/position_io.h"
#include "kits/translation/translator_roster.h"
#include "support/bitmap_fixture.h"
#include "support/mag_encoder.h"
#include "support/png_fixture.h"
#include "support/type_codes.h"
#include "ui/configview.h"
#include "ui/settings.h"

namespace {

// Counts calls of count_beep, the hook the fixture installs. It sits at namespace scope because
// the hook is a plain function that can carry no state of its own; SetUp zeroes it for each test.
std::atomic<int> beeps{0};
void count_beep() { beeps++; }

// Keeps what the view drew as a PNG picture for a person to look at.
bool write_picture(const BitmapPainter& picture, const char* path)
{
	PNGImage image;
	image.width = uint32(picture.Width());
	image.height = uint32(picture.Height());
	// Colour type 2 in PNG is truecolour: three samples a pixel and no alpha. The loop below must
	// therefore append exactly red, green and blue for each pixel, row by row from the top.
	image.colorType = 2;
	for (int y = 0; y < picture.Height(); y++) {
		for (int x = 0; x < picture.Width(); x++) {
			const rgb_color color = picture.PixelAt(x, y);
			image.samples.insert(image.samples.end(), {color.red, color.green, color.blue});
		}
	}
	const std::vector<uint8> file = encode_png(image);
	FILE* out = std::fopen(path, "wb");
	if (out == nullptr)
		return false;
	const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
	// fclose comes first in the condition so that the file is closed even after a short write. Its
	// result counts too, since buffered bytes may only reach the disk here.
	return std::fclose(out) == 0 && written;
}

constexpr uint32 kFollowLeftTop = 0x1212;
constexpr uint32 kOther = 0x61626364;  // 'abcd'

// A MAG file made for a 200-line screen, 8 × 3 pixels of 16 colours.
std::vector<uint8> mag_for_200_lines()
{
	// The 200-line flag is what makes the read setting visible in the result: with "correct
	// aspect" the 3 rows come out as 6, with "normal" as 3.
	MAGOptions options;
	options.lines200 = true;
	return encode_mag(patterned_index_image(8, 3, 16, 7), options);
}

// Keeps the state that outlives a test in order. rmode, wmode and the beep hook are global, so
// each test starts with both settings at 1 and no beeps, and leaves the settings at 1 and the
// earlier hook in place for whatever runs next.
class ConfigView : public testing::Test {
protected:
	void SetUp() override
	{
		rmode = 1;
		wmode = 1;
		beeps = 0;
		fPreviousHook = set_beep_hook(count_beep);
	}
	void TearDown() override
	{
		set_beep_hook(fPreviousHook);
		rmode = 1;
		wmode = 1;
	}

	// A view from MakeConfig in a window that is never shown, so that it
	// is attached without any display.
	BWindow* AttachedView(configview** view)
	{
		// *view is null if MakeConfig made something other than a configview, so callers check it
		// before use. They don't delete the view themselves but finish with window->Quit().
		BView* made = nullptr;
		BRect extent;
		EXPECT_EQ(MakeConfig(nullptr, &made, &extent), B_OK);
		*view = dynamic_cast<configview*>(made);
		// The window is 200 by 150 like the view, which sits at its origin. Points given to
		// MouseDown and MouseUp are therefore also points of the view.
		auto* window = new BWindow(BRect(100, 100, 300, 250), "test", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
		window->AddChild(made);
		return window;
	}

	// The order is fixed: "normal", "correct aspect", "16colors", "256colors", that is box1 before
	// box2 and child order within each. A child that is no radio button gives a null entry, and a
	// missing box gives none.
	static std::vector<BRadioButton*> Buttons(BView* view)
	{
		std::vector<BRadioButton*> buttons;
		for (const char* box : {"box1", "box2"}) {
			BView* parent = view->FindView(box);
			for (int32 i = 0; parent && i < parent->CountChildren(); i++)
				buttons.push_back(dynamic_cast<BRadioButton*>(parent->ChildAt(i)));
		}
		return buttons;
	}

	// A null entry becomes -1, so an unexpected child shows up as a wrong value in the comparison
	// instead of crashing the test.
	static std::vector<int32> Values(BView* view)
	{
		std::vector<int32> values;
		for (BRadioButton* button : Buttons(view))
			values.push_back(button ? button->Value() : -1);
		return values;
	}

private:
	beep_hook fPreviousHook = nullptr;
};

}  // namespace

TEST_F(ConfigView, BuildsTheTreeInOrder)
{
	BView* view = nullptr;
	BRect extent;
	ASSERT_EQ(MakeConfig(nullptr, &view, &extent), B_OK);
	// This view never joins a window, so the test owns it. The owner also frees it when a failing
	// ASSERT returns early.
	std::unique_ptr<BView> owner(view);
	ASSERT_NE(dynamic_cast<configview*>(view), nullptr);
	EXPECT_STREQ(view->Name(), "Halvorengraphe Settings");
	EXPECT_EQ(view->Frame(), BRect(0, 0, 200, 150));
	EXPECT_EQ(view->ResizingMode(), 2u);
	EXPECT_EQ(view->Flags(), B_WILL_DRAW);

	enum Kind { kString, kBox, kButton };
	// One expected child. Rows stand in the order the children were added, and a parent must come
	// before its children because it is looked up among the views already seen.
	struct Row {
		int parent;  // index into the rows, -1 for the view itself
		Kind kind;
		const char* name;
		BRect frame;
		const char* text;
		uint32 what;  // of a button's message
		int8 value;
	};
	const uint32 box_flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP;
	const Row rows[] = {
		{-1, kString, "title", BRect(10, 3, 190, 20), "Halvorengraphe  (MAKI/MAG)", 0, 0},
		{-1, kString, "ver", BRect(40, 20, 180, 37), "ver.0.02     1999.4.11", 0, 0},
		{-1, kString, "program", BRect(10, 113, 190, 130), nullptr, 0, 0},
		{-1, kString, "format", BRect(10, 130, 190, 147), nullptr, 0, 0},
		{-1, kBox, "box1", BRect(0, 48, 100, 102), "read", 0, 0},
		{4, kButton, "radiobutton", BRect(5, 15, 95, 30), "normal", kReadModeMessage, 0},
		{4, kButton, "radiobutton", BRect(5, 30, 95, 45), "correct aspect", kReadModeMessage, 1},
		{-1, kBox, "box2", BRect(100, 48, 200, 102), "write(MAG)", 0, 0},
		{7, kButton, "radiobutton", BRect(5, 15, 95, 30), "16colors", kWriteModeMessage, 0},
		{7, kButton, "radiobutton", BRect(5, 30, 95, 45), "256colors", kWriteModeMessage, 1},
	};
	std::vector<BView*> seen;
	// The next child to look at under each parent; a parent met for the first time starts at 0.
	// The two buttons of row 4 are its children 0 and 1, after which row 7 goes on with child 5 of
	// the view itself.
	std::map<BView*, int32> next_child;
	for (const Row& row : rows) {
		SCOPED_TRACE(row.text ? row.text : row.name);
		BView* parent = row.parent < 0 ? view : seen[size_t(row.parent)];
		BView* child = parent->ChildAt(next_child[parent]++);
		ASSERT_NE(child, nullptr);
		seen.push_back(child);
		EXPECT_STREQ(child->Name(), row.name);
		EXPECT_EQ(child->Frame(), row.frame);
		EXPECT_EQ(child->ResizingMode(), kFollowLeftTop);
		switch (row.kind) {
			case kString: {
				auto* line = dynamic_cast<BStringView*>(child);
				ASSERT_NE(line, nullptr);
				EXPECT_EQ(child->Flags(), B_WILL_DRAW);
				EXPECT_EQ(child->Font(), *be_bold_font);
				if (row.text)
					EXPECT_STREQ(line->Text(), row.text);
				else
					EXPECT_GT(std::strlen(line->Text()), 0u);
				break;
			}
			case kBox: {
				auto* box = dynamic_cast<BBox*>(child);
				ASSERT_NE(box, nullptr);
				EXPECT_EQ(child->Flags(), box_flags);
				EXPECT_STREQ(box->Label(), row.text);
				EXPECT_EQ(box->Border(), B_FANCY_BORDER);
				break;
			}
			case kButton: {
				auto* button = dynamic_cast<BRadioButton*>(child);
				ASSERT_NE(button, nullptr);
				EXPECT_EQ(child->Flags(), B_WILL_DRAW | B_NAVIGABLE);
				EXPECT_STREQ(button->Label(), row.text);
				ASSERT_NE(button->Message(), nullptr);
				EXPECT_EQ(button->Message()->what, row.what);
				// -1 is neither of the expected values, so a lookup that fails cannot pass for a
				// stored 0 or 1.
				int8 value = -1;
				EXPECT_EQ(button->Message()->FindInt8(
							  row.what == kReadModeMessage ? "aspect_mode" : "encode_mode", &value),
					B_OK);
				EXPECT_EQ(value, row.value);
				EXPECT_EQ(button->Message()->CountFields(), 1);
				break;
			}
		}
	}
	// The walk above only proves that the expected children exist. These counts rule out extra
	// ones: 6 + 2 + 2 makes the ten rows.
	EXPECT_EQ(view->CountChildren(), 6);
	EXPECT_EQ(seen[4]->CountChildren(), 2);
	EXPECT_EQ(seen[7]->CountChildren(), 2);
}

TEST_F(ConfigView, AttachingShowsTheCurrentSettings)
{
	struct Case {
		int8 rmode, wmode;
		std::vector<int32> values;  // normal, correct aspect, 16colors, 256colors
	};
	const Case cases[] = {
		{1, 1, {0, 1, 0, 1}},
		{1, 0, {0, 1, 1, 0}},
		{0, 1, {1, 0, 0, 1}},
		{2, -1, {0, 0, 0, 0}},  // no button stands for these
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << int(c.rmode) << "/" << int(c.wmode));
		// The settings have to be in place before the view is attached, since attaching is when
		// the buttons take their values.
		rmode = c.rmode;
		wmode = c.wmode;
		configview* view = nullptr;
		BWindow* window = AttachedView(&view);
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(Values(view), c.values);
		EXPECT_EQ(view->ViewColor(), (rgb_color{233, 255, 233, 255}));
		EXPECT_EQ(view->LowColor(), (rgb_color{122, 155, 122, 255}));
		for (BRadioButton* button : Buttons(view))
			EXPECT_EQ(button->Target(), view);
		window->Quit();
	}

	// Attached again after a change, the view shows the change.
	rmode = 1;
	wmode = 1;
	configview* view = nullptr;
	BWindow* window = AttachedView(&view);
	ASSERT_NE(view, nullptr);
	// Taken out of the window, the view stays alive and misses the change that follows. Adding it
	// again must also clear "correct aspect", which was on: an rmode of 2 fits neither read
	// button, so both end at 0.
	ASSERT_TRUE(window->RemoveChild(view));
	rmode = 2;
	wmode = 0;
	window->AddChild(view);
	EXPECT_EQ(Values(view), (std::vector<int32>{0, 0, 1, 0}));
	window->Quit();
	// Setting the buttons from the settings must not count as a choice, or merely opening the view
	// would beep.
	EXPECT_EQ(beeps, 0);
}

TEST_F(ConfigView, MessagesChangeTheSettingsWithABeep)
{
	struct Case {
		uint32 what;
		const char* field;
		int8 value;
		int8 rmode, wmode;
		int beeps;
	};
	// The message kind alone decides about the beep, the field about the change: a read message
	// with the write field beeps but leaves both settings at 1, while unknown kinds do neither.
	const Case cases[] = {
		{kReadModeMessage, "aspect_mode", 0, 0, 1, 1},
		{kReadModeMessage, "aspect_mode", 1, 1, 1, 1},
		{kWriteModeMessage, "encode_mode", 0, 1, 0, 1},
		{kWriteModeMessage, "encode_mode", 1, 1, 1, 1},
		{kReadModeMessage, "encode_mode", 0, 1, 1, 1},  // the wrong field changes nothing
		{kOther, "aspect_mode", 0, 1, 1, 0},
		{kWriteModeMessage + 1, "encode_mode", 0, 1, 1, 0},
	};
	configview view(BRect(0, 0, 200, 150));
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.what << " " << c.field);
		// Reset for each case, so that the expected values don't depend on the cases before it.
		rmode = 1;
		wmode = 1;
		beeps = 0;
		BMessage message(c.what);
		message.AddInt8(c.field, c.value);
		view.MessageReceived(&message);
		EXPECT_EQ(rmode, c.rmode);
		EXPECT_EQ(wmode, c.wmode);
		EXPECT_EQ(beeps, c.beeps);
	}
}

// Clicks and keys as a window hands them on, without a display: the
// buttons' messages reach the view at once.
TEST_F(ConfigView, ClicksAndKeysChooseButtons)
{
	configview* view = nullptr;
	BWindow* window = AttachedView(&view);
	ASSERT_NE(view, nullptr);

	// The button's frame is relative to its box: "normal" spans 15 to 30 in a box that starts at
	// 48, so 63 to 78 in the window, and y = 70 hits it. The second button spans 78 to 93, and
	// box2 lies 100 further right.
	window->MouseDown(BPoint(40, 70));
	window->MouseUp(BPoint(40, 70));
	EXPECT_EQ(rmode, 0);
	// Choosing a button turns off its neighbour in the same box and leaves the other box alone.
	EXPECT_EQ(Values(view), (std::vector<int32>{1, 0, 0, 1}));
	window->MouseDown(BPoint(140, 70));
	window->MouseUp(BPoint(140, 70));
	EXPECT_EQ(wmode, 0);
	EXPECT_EQ(Values(view), (std::vector<int32>{1, 0, 1, 0}));
	EXPECT_EQ(beeps, 2);

	// A press that is released outside the button chooses nothing.
	window->MouseDown(BPoint(40, 85));
	window->MouseUp(BPoint(150, 140));
	EXPECT_EQ(rmode, 0);
	EXPECT_EQ(beeps, 2);

	// Tab walks the buttons in order, Shift+Tab back; Space chooses.
	for (int i = 0; i < 4; i++)
		window->KeyDown("\t", 1, false);
	// Four Tabs end on the last button, index 3, and the step back leads to index 2, "16colors".
	window->KeyDown("\t", 1, true);
	EXPECT_EQ(window->CurrentFocus(), Buttons(view)[2]);
	window->KeyDown(" ", 1, false);
	EXPECT_EQ(wmode, 0);
	window->KeyDown("\t", 1, false);
	window->KeyDown(" ", 1, false);
	EXPECT_EQ(wmode, 1);
	EXPECT_EQ(Values(view), (std::vector<int32>{1, 0, 0, 1}));
	// Two clicks and two presses of Space. The first Space fell on "16colors", which was already
	// chosen, so choosing a button again beeps as well.
	EXPECT_EQ(beeps, 4);
	window->Quit();
}

TEST_F(ConfigView, DrawsIntoABitmapWithoutADisplay)
{
	// Set before attaching, so that the picture shows a different button chosen in each box: the
	// lower one in box1, the upper one in box2.
	wmode = 0;
	configview* view = nullptr;
	BWindow* window = AttachedView(&view);
	ASSERT_NE(view, nullptr);
	BitmapPainter picture = render_view(view);
	ASSERT_EQ(picture.Width(), 200);
	ASSERT_EQ(picture.Height(), 150);
	// fopen creates no directories, so the folder has to exist before the picture is written.
	std::filesystem::create_directories(HG_BINARY_DIR "/test-artefacts");
	EXPECT_TRUE(write_picture(picture, HG_BINARY_DIR "/test-artefacts/configview.png"));

	// A point right of the text lines and above the boxes, where only the view's own background
	// shows.
	EXPECT_EQ(picture.PixelAt(195, 40), (rgb_color{233, 255, 233, 255}));
	// The dot of a chosen button is dark, the mark of the other one light.
	auto dark = [&](int x, int y) { return picture.PixelAt(x, y).red < 128; };
	// Each point lies 7 pixels inside the left edge of a button and about halfway down it, where
	// the dot is drawn.
	EXPECT_FALSE(dark(12, 70));
	EXPECT_TRUE(dark(12, 85));
	EXPECT_TRUE(dark(112, 70));
	EXPECT_FALSE(dark(112, 85));
	// Every text line has ink, and none runs past its frame's right edge.
	for (const char* name : {"title", "ver", "program", "format"}) {
		SCOPED_TRACE(name);
		BRect frame = view->FindView(name)->Frame();
		int ink = 0;
		for (int y = int(frame.top); y < int(frame.bottom); y++) {
			for (int x = int(frame.left); x < int(frame.right); x++)
				ink += dark(x, y);
		}
		EXPECT_GT(ink, 20);
		float width = view->FindView(name)->StringWidth(
			dynamic_cast<BStringView*>(view->FindView(name))->Text());
		EXPECT_LE(width, frame.Width());
	}
	window->Quit();
}

TEST_F(ConfigView, HostCallsThroughTheAddonFile)
{
	TranslatorRoster roster;
	std::string error;
	ASSERT_EQ(roster.AddTranslator(HG_ADDON_PATH, &error), B_OK) << error;
	const LoadedTranslator& addon = roster.TranslatorAt(0);
	ASSERT_NE(addon.makeConfig, nullptr);
	ASSERT_NE(addon.getConfigMessage, nullptr);

	BMessage busy(kOther);
	busy.AddInt8("aspect_mode", 0);
	busy.AddString("name", "anything");
	// The cast gives both list entries the same type; a bare nullptr beside &busy would not
	// compile. With or without an extension, the view must come out the same.
	for (BMessage* extension : {static_cast<BMessage*>(nullptr), &busy}) {
		BView* view = nullptr;
		// Starts with values that are wrong on purpose, so that an extent left untouched fails the
		// comparison.
		BRect extent(1, 2, 3, 4);
		ASSERT_EQ(addon.makeConfig(extension, &view, &extent), B_OK);
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(extent, BRect(0, 0, 200, 150));
		EXPECT_EQ(view->Frame(), BRect(0, 0, 200, 150));
		EXPECT_STREQ(view->Name(), "Halvorengraphe Settings");
		// Never added to a window, so it is the caller's to delete.
		delete view;
	}
	BMessage before = busy;
	EXPECT_EQ(addon.getConfigMessage(&busy), B_OK);
	EXPECT_EQ(busy, before);
	BMessage empty;
	EXPECT_EQ(addon.getConfigMessage(&empty), B_OK);
	EXPECT_EQ(empty.CountFields(), 0);
	EXPECT_EQ(addon.getConfigMessage(nullptr), B_OK);

	BRect extent;
	EXPECT_EQ(MakeConfig(nullptr, nullptr, &extent), B_BAD_VALUE);
}

// The host's path: the add-on's own view changes the add-on's setting,
// and a translation started afterwards writes rows once or twice.
TEST_F(ConfigView, TranslationsStartedAfterAChoiceSeeIt)
{
	TranslatorRoster roster;
	std::string error;
	ASSERT_EQ(roster.AddTranslator(HG_ADDON_PATH, &error), B_OK) << error;
	BView* view = nullptr;
	BRect extent;
	ASSERT_EQ(roster.TranslatorAt(0).makeConfig(nullptr, &view, &extent), B_OK);
	auto* window = new BWindow(BRect(0, 0, 200, 150), "host", B_TITLED_WINDOW, 0);
	window->AddChild(view);

	auto rows_after = [&](BPoint click) {
		window->MouseDown(click);
		window->MouseUp(click);
		MemoryIO mag(mag_for_200_lines());
		translator_info info{};
		EXPECT_EQ(roster.Identify(&mag, &info), B_OK);
		MemoryIO bits;
		EXPECT_EQ(roster.Translate(&mag, &info, nullptr, &bits, kBits), B_OK);
		// The stream is a 32-byte header and then the rows. Three rows give 32 + 96 = 128 bytes,
		// and (128 - 32) / 32 = 3. An empty output would wrap round to a huge count and match
		// neither expectation.
		return (bits.Contents().size() - 32) / 32;  // 8 pixels of 4 bytes a row
	};
	EXPECT_EQ(rows_after(BPoint(40, 70)), 3u);  // "normal"
	EXPECT_EQ(rows_after(BPoint(40, 85)), 6u);  // "correct aspect"
	EXPECT_EQ(beeps, 2);

	// A picture of 32 colours, written as MAG after each write choice; the
	// 256-colour flag of the file's screen mode tells which was used.
	BitmapImage picture = make_image(8, 4);
	// i runs from 0 to 31, so i * 8 reaches 248 and 255 - i * 8 stays at 7 or more. Nothing wraps,
	// and all 32 colours are distinct, more than a 16-colour file can hold.
	for (size_t i = 0; i < picture.pixels.size(); i++)
		picture.pixels[i] = Pixel{uint8(i * 8), uint8(255 - i * 8), uint8(i * 3), 0};
	// An empty result means that no usable file was written, which keeps that failure apart from a
	// flag that is merely off. ASSERT macros can't be used here, as they return without a value.
	auto colours256_after = [&](BPoint click) -> std::optional<bool> {
		window->MouseDown(click);
		window->MouseUp(click);
		MemoryIO bits(bitmap_stream(picture));
		translator_info info{};
		info.type = kBits;
		// No Identify call fills the info this time, so the type and the translator are entered by
		// hand.
		info.translator = roster.TranslatorAt(0).id;
		MemoryIO mag;
		if (roster.Translate(&bits, &info, nullptr, &mag, kMAG) != B_OK)
			return std::nullopt;
		const std::vector<uint8>& file = mag.Contents();
		// The header starts right after the 0x1A byte: if that is found at 31, the header begins
		// at 32. Without one the search stops at the end of the file, the position computed below
		// lies past it, and the result is empty.
		auto terminator = std::find(file.begin() + std::min<size_t>(31, file.size()), file.end(),
			0x1A);
		size_t screenMode = size_t(terminator - file.begin()) + 1 + kMAGScreenModeField;
		if (screenMode >= file.size())
			return std::nullopt;
		return (file[screenMode] & kScreenMode256Colors) != 0;
	};
	std::optional<bool> written16 = colours256_after(BPoint(140, 70));  // "16colors"
	std::optional<bool> written256 = colours256_after(BPoint(140, 85));  // "256colors"
	EXPECT_EQ(beeps, 4);
	// Comes before the ASSERTs, which would otherwise return with the window still open.
	window->Quit();
	ASSERT_TRUE(written16.has_value()) << "no MAG file written after choosing 16 colours";
	ASSERT_TRUE(written256.has_value()) << "no MAG file written after choosing 256 colours";
	EXPECT_FALSE(*written16);
	EXPECT_TRUE(*written256);
}
