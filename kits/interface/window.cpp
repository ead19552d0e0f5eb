/*
 * Runs a tree of views on a looper's thread. LoopStarted() opens the surface and paints for the
 * first time; from then on messages and display events reach the views through DispatchMessage()
 * and DescriptorReady(), and LoopEnded() closes the surface. Invalidate() merely sets fDirty, and
 * the loop's methods call Redraw() once their work is done, so many changes cost one painting.
 * Without a surface the views still take input and can be painted through DrawViews().
 */
#include "window.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "../app/display_part.h"
#include "display_entries.h"
#include "painter.h"
#include "thread_display.h"
#include "window_surface.h"

namespace {

void collect_navigable(BView* view, std::vector<BView*>* views)
{
	// A view comes before its children and siblings keep their order, which makes this the Tab
	// order.
	if (view->Flags() & B_NAVIGABLE)
		views->push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_navigable(view->ChildAt(i), views);
}

constexpr rgb_color kPanelColor{216, 216, 216, 255};

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title), fFrame(frame), fTitle(title ? title : ""), fType(type), fFlags(flags),
	  fWorkspace(workspace), fRoot(new BView(Bounds(), "top view", B_FOLLOW_ALL, 0))
{
	fRoot->SetViewColor(kPanelColor);
	fRoot->SetWindow(this);
}

BWindow::~BWindow()
{
	// Detaching first lets the views' hooks run and takes them off the handler list while the
	// window still exists.
	fRoot->SetWindow(nullptr);
	delete fRoot;
	fSurface.reset();
}

void BWindow::AddChild(BView* child, BView* before) { fRoot->AddChild(child, before); }

bool BWindow::RemoveChild(BView* child) { return fRoot->RemoveChild(child); }

BView* BWindow::FindView(const char* name) const
{
	// Starts below the root, so the internal "top view" is not found by name.
	for (int32 i = 0; i < fRoot->CountChildren(); i++) {
		if (BView* found = fRoot->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

void BWindow::Show()
{
	if (fShown)
		return;
	fShown = true;
	Run();
}

void BWindow::ResizeTo(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fRoot->ResizeTo(width, height);
	Invalidate();
}

void BWindow::MoveTo(float left, float top)
{
	fFrame = BRect(left, top, left + fFrame.Width(), top + fFrame.Height());
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title ? title : "";
	SetName(title);
}

bool BWindow::QuitRequested() { return true; }

void BWindow::Quit() { BLooper::Quit(); }

void BWindow::SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	fFocus = view;
	Invalidate();
}

void BWindow::ForgetView(BView* view)
{
	if (fFocus == view)
		SetFocus(nullptr);
	if (fMouseView == view)
		fMouseView = nullptr;
}

void BWindow::NavigateFocus(bool forward)
{
	std::vector<BView*> views;
	collect_navigable(fRoot, &views);
	if (views.empty())
		return;
	size_t count = views.size();
	// Used when no listed view has the focus: forward starts at the first, backward at the last.
	size_t next = forward ? 0 : count - 1;
	for (size_t i = 0; i < count; i++) {
		if (views[i] == fFocus) {
			// Adding count keeps the unsigned index from dropping below zero: backward from 0 of 3
			// gives (0 + 3 - 1) % 3 = 2.
			next = forward ? (i + 1) % count : (i + count - 1) % count;
			break;
		}
	}
	SetFocus(views[next]);
}

void BWindow::Invalidate()
{
	fDirty = true;
	// Another thread must wake the loop to have the change noticed; the window's own thread checks
	// fDirty after its current work.
	if (IsRunning() && !IsLooperThread())
		WakeUp();
}

void BWindow::DrawViews(Painter& painter)
{
	BRect bounds = Bounds();
	fRoot->DrawTree(painter, BPoint(0, 0), bounds);
}

void BWindow::MouseDown(BPoint where)
{
	fMouseView = fRoot->ViewAt(where);
	if (fMouseView == nullptr)
		return;
	// The view's corner in the window, subtracted to give the point in the view's own coordinates.
	BPoint corner = fMouseView->ConvertToWindow(BPoint(0, 0));
	fMouseView->MouseDown(BPoint(where.x - corner.x, where.y - corner.y));
}

void BWindow::MouseUp(BPoint where)
{
	// The view the button went down in follows the mouse until it goes up.
	BView* view = fMouseView;
	fMouseView = nullptr;
	if (view == nullptr)
		return;
	BPoint corner = view->ConvertToWindow(BPoint(0, 0));
	view->MouseUp(BPoint(where.x - corner.x, where.y - corner.y));
}

void BWindow::KeyDown(const char* bytes, int32 numBytes, bool shift)
{
	if (numBytes == 1 && bytes[0] == B_TAB) {
		NavigateFocus(!shift);
		return;
	}
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, numBytes);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BLooper::DispatchMessage(message, handler);
	if (fDirty && fSurface)
		Redraw();
}

void BWindow::LoopStarted()
{
	std::string why;
	auto* open = display_entry<decltype(display_open_window)>("display_open_window", &why);
	WindowSurface* surface = open != nullptr ? open(this, &why) : nullptr;
	if (surface == nullptr) {
		std::fprintf(stderr, "%s: cannot show the window \"%s\": %s\n",
			program_invocation_short_name, fTitle.c_str(), why.c_str());
		// Nobody could ever close a window that never appeared.
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	fSurface.reset(surface);
	thread_display = fSurface->Display();
	Redraw();
}

void BWindow::Redraw()
{
	// Cleared before painting, so an Invalidate() that arrives during Present() marks the window
	// again instead of being lost.
	fDirty = false;
	if (fSurface)
		fSurface->Present(*this);
}

int BWindow::EventDescriptor() { return fSurface ? fSurface->EventDescriptor() : -1; }

// A dirty window counts as pending work too, since DescriptorReady() also redraws.
bool BWindow::PendingEvents() { return fSurface && (fDirty || fSurface->HasPendingEvents()); }

void BWindow::DescriptorReady()
{
	if (!fSurface)
		return;
	fSurface->DispatchEvents(*this);
	if (fDirty)
		Redraw();
}

void BWindow::LoopEnded()
{
	// Cleared before the surface goes, so that nothing on this thread picks up a display whose
	// surface is gone.
	thread_display = nullptr;
	fSurface.reset();
}
