/*
 * Keeps the tree of views, passes window membership down it, paints it and finds the view under a
 * point. Frames are relative to the parent, so painting adds the corners up on the way down, while
 * hit testing subtracts them. The drawing calls go to fPainter, which DrawTree() sets just around
 * Draw(); at other times they do nothing. Changes to a view end in Invalidate(), which marks the
 * window and leaves the painting to it.
 */
#include "view.h"

#include <algorithm>

#include "painter.h"
#include "window.h"

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
}

BView::~BView()
{
	// The window holds plain pointers to the focused and the pressed view, so it must drop them
	// before this view is gone.
	if (fWindow != nullptr)
		fWindow->ForgetView(this);
	for (BView* child : fChildren) {
		// With its parent cleared, the child's destructor does not erase itself from fChildren
		// while this loop walks it.
		child->fParent = nullptr;
		delete child;
	}
	if (fParent != nullptr) {
		auto& siblings = fParent->fChildren;
		siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
	}
}

void BView::AttachedToWindow() {}
void BView::DetachedFromWindow() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::KeyDown(const char*, int32) {}

void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	if (focus)
		fWindow->SetFocus(this);
	else if (IsFocus())
		fWindow->SetFocus(nullptr);
}

bool BView::IsFocus() const { return fWindow != nullptr && fWindow->CurrentFocus() == this; }

void BView::AddChild(BView* child, BView* before)
{
	// A child that already has a parent is refused without notice; it must be removed there first.
	if (child == nullptr || child->fParent != nullptr || child == this)
		return;
	// When before is null or not a child of this view, find() gives end() and the child is
	// appended.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	// The parent is set by now, because AttachedToWindow() may read it, as AdoptParentColors()
	// does.
	if (fWindow != nullptr)
		child->SetWindow(fWindow);
	Invalidate();
}

bool BView::RemoveChild(BView* child)
{
	auto found = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == nullptr || found == fChildren.end())
		return false;
	// Detached while fParent still stands, so DetachedFromWindow() can reach the parent. The child
	// is not deleted; it passes to the caller.
	child->SetWindow(nullptr);
	fChildren.erase(found);
	child->fParent = nullptr;
	Invalidate();
	return true;
}

void BView::SetWindow(BWindow* window)
{
	if (window == fWindow)
		return;
	// Leaving runs from the children up and joining from the parent down, so a view has its window
	// whenever its children are told of a change. A move between two windows does both in turn.
	if (fWindow != nullptr) {
		for (BView* child : fChildren)
			child->SetWindow(nullptr);
		// fWindow stays set during this call, so the hook can still use the window.
		DetachedFromWindow();
		fWindow->ForgetView(this);
		fWindow->RemoveHandler(this);
		fWindow = nullptr;
	}
	if (window != nullptr) {
		fWindow = window;
		window->AddHandler(this);
		AttachedToWindow();
		for (BView* child : fChildren)
			child->SetWindow(window);
	}
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fChildren.size())
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (std::string_view(Name()) == name)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

void BView::MoveTo(float left, float top)
{
	// The children need no change, since their frames count from this view's corner.
	fFrame = BRect(left, top, left + fFrame.Width(), top + fFrame.Height());
	Invalidate();
}

void BView::ResizeTo(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	Invalidate();
}

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	Invalidate();
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(rgb_color{red, green, blue, alpha});
}

void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
	Invalidate();
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetLowColor(rgb_color{red, green, blue, alpha});
}

void BView::SetHighColor(rgb_color color) { fHighColor = color; }

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetHighColor(rgb_color{red, green, blue, alpha});
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	fFont.CopyFrom(*font, mask);
	Invalidate();
}

void BView::Invalidate()
{
	// The whole window is marked, not just this view's area; a view without a window has nothing
	// to mark.
	if (fWindow != nullptr)
		fWindow->Invalidate();
}

void BView::AdoptParentColors()
{
	if (fParent == nullptr)
		return;
	SetViewColor(fParent->ViewColor());
	SetLowColor(fParent->ViewColor());
}

float BView::CenteredBaseline(float height) const
{
	font_height metrics;
	GetFontHeight(&metrics);
	float lineHeight = metrics.ascent + metrics.descent;
	// Adding 0.5 before truncating rounds to a whole pixel. With height 20, ascent 12 and descent
	// 3, the line is 15 high and the baseline is int(2.5 + 12 + 0.5) = 15.
	return float(int((height - lineHeight) / 2.0f + metrics.ascent + 0.5f));
}

namespace {

BRect offset(BRect rect, BPoint by)
{
	return BRect(rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y);
}

BRect intersection(BRect a, BRect b)
{
	// Rectangles that do not meet give left >= right or top >= bottom, which DrawTree() tests for.
	return BRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
		std::min(a.bottom, b.bottom));
}

}  // namespace

void BView::FillRect(BRect rect)
{
	if (fPainter)
		fPainter->FillRect(offset(rect, fOrigin), fHighColor);
}

void BView::StrokeRect(BRect rect)
{
	// Line end points are painted, so the last column and row are one less than the edges: a
	// rectangle from 0 to 10 is outlined on pixels 0 and 9.
	float right = rect.right - 1;
	float bottom = rect.bottom - 1;
	StrokeLine(BPoint(rect.left, rect.top), BPoint(right, rect.top));
	StrokeLine(BPoint(rect.left, bottom), BPoint(right, bottom));
	StrokeLine(BPoint(rect.left, rect.top), BPoint(rect.left, bottom));
	StrokeLine(BPoint(right, rect.top), BPoint(right, bottom));
}

void BView::StrokeLine(BPoint from, BPoint to)
{
	if (fPainter) {
		fPainter->StrokeLine(BPoint(from.x + fOrigin.x, from.y + fOrigin.y),
			BPoint(to.x + fOrigin.x, to.y + fOrigin.y), fHighColor);
	}
}

void BView::FillEllipse(BRect rect)
{
	if (fPainter)
		fPainter->FillEllipse(offset(rect, fOrigin), fHighColor);
}

void BView::StrokeEllipse(BRect rect)
{
	if (fPainter)
		fPainter->StrokeEllipse(offset(rect, fOrigin), fHighColor);
}

void BView::DrawString(const char* text, BPoint baseline)
{
	if (fPainter && text != nullptr) {
		fPainter->DrawString(text, BPoint(baseline.x + fOrigin.x, baseline.y + fOrigin.y), fFont,
			fHighColor);
	}
}

void BView::DrawTree(Painter& painter, BPoint origin, BRect clip)
{
	BRect area = offset(Bounds(), origin);
	BRect visible = intersection(area, clip);
	if (visible.left >= visible.right || visible.top >= visible.bottom)
		return;
	// The children narrow the clip and nobody widens it again, so this view must finish its own
	// drawing before the loop below.
	painter.SetClip(visible);
	painter.FillRect(area, fViewColor);
	if (fFlags & B_WILL_DRAW) {
		fPainter = &painter;
		fOrigin = origin;
		// The update rectangle is turned back into the view's own coordinates: with origin (30,
		// 40), a visible left edge of 35 becomes 5.
		Draw(offset(visible, BPoint(-origin.x, -origin.y)));
		fPainter = nullptr;
	}
	// Later children are painted over earlier ones, and each is clipped to what is visible of this
	// view.
	for (BView* child : fChildren) {
		BRect frame = child->Frame();
		child->DrawTree(painter, BPoint(origin.x + frame.left, origin.y + frame.top), visible);
	}
}

BView* BView::ViewAt(BPoint where)
{
	// The frame covers [left, right) × [top, bottom), as it is drawn.
	if (where.x < fFrame.left || where.y < fFrame.top || where.x >= fFrame.right
		|| where.y >= fFrame.bottom)
		return nullptr;
	BPoint inside(where.x - fFrame.left, where.y - fFrame.top);
	// Searched from last to first, so that of overlapping children the one painted on top gets the
	// click.
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child) {
		if (BView* found = (*child)->ViewAt(inside))
			return found;
	}
	return this;
}

BPoint BView::ConvertToWindow(BPoint where) const
{
	// A view at (10, 20) in a parent at (5, 5) of the window turns (0, 0) into (15, 25).
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		where.x += view->fFrame.left;
		where.y += view->fFrame.top;
	}
	return where;
}
