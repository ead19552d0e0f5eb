// A window: a looper with a thread of its own that shows a tree of views
// on the display, through a display connection of its own.
//
// Building a window and adding views to it needs no display; Show()
// starts the window's thread, which connects to the display, opens the
// window there and from then on draws it and hands it mouse clicks and
// keys. Tab and Shift+Tab move the focus through the B_NAVIGABLE views;
// the window manager's close button asks QuitRequested().
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "../app/looper.h"
#include "view.h"

class WindowSurface;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	// Deletes every view of the window.
	~BWindow() override;

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const { return fRoot->CountChildren(); }
	BView* ChildAt(int32 index) const { return fRoot->ChildAt(index); }
	BView* FindView(const char* name) const;

	// Opens the window on the display and starts its thread.
	void Show();
	bool IsHidden() const { return !fShown; }
	// The frame is the inside of the window in screen coordinates.
	BRect Frame() const { return fFrame; }
	BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
	void ResizeTo(float width, float height);
	void MoveTo(float left, float top);
	const char* Title() const { return fTitle.c_str(); }
	void SetTitle(const char* title);
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }
	uint32 Workspaces() const { return fWorkspace; }

	bool QuitRequested() override;
	void Quit() override;

	BView* CurrentFocus() const { return fFocus; }
	void SetFocus(BView* view);
	// Moves the focus to the next (or previous) B_NAVIGABLE view.
	void NavigateFocus(bool forward);
	// Marks the window for drawing again.
	void Invalidate();
	// Paints every view of the window through the painter, without a
	// display; the painter covers the window's bounds.
	void DrawViews(Painter& painter);

	// Hands a click or a key to the views as the display would, in the
	// window's coordinates; the window's thread calls these.
	void MouseDown(BPoint where);
	void MouseUp(BPoint where);
	void KeyDown(const char* bytes, int32 numBytes, bool shift);

	void DispatchMessage(BMessage* message, BHandler* handler) override;

private:
	friend class BView;

	// A view leaving the window stops being the focus or the mouse's.
	void ForgetView(BView* view);

	int EventDescriptor() override;
	bool PendingEvents() override;
	void DescriptorReady() override;
	void LoopStarted() override;
	void LoopEnded() override;
	void Redraw();

	BRect fFrame;
	std::string fTitle;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspace;
	BView* fRoot;
	BView* fFocus = nullptr;
	BView* fMouseView = nullptr;
	bool fShown = false;
	std::atomic<bool> fDirty = true;
	std::unique_ptr<WindowSurface> fSurface;
};
