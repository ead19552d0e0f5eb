// A view: a rectangle of a window that draws itself and handles the
// mouse and the keyboard, with child views inside it.
//
// Views can be built, put into a window and sent messages without any
// display: only showing the window connects to one. A view in no running
// window is driven by plain calls, such as view->MessageReceived(&message),
// on the caller's thread (see handler.h).
#pragma once

#include <vector>

#include "../app/handler.h"
#include "font.h"
#include "interface_defs.h"

class BWindow;
class Painter;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children as well.
	~BView() override;

	// Called when the view has been added to a window, before its
	// children hear of it; and when it is about to leave the window.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	// Draws the view; the view colour is already painted behind it.
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	// The first view of that name in this view's tree, this one included.
	BView* FindView(const char* name) const;

	BRect Frame() const { return fFrame; }
	BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }
	void MoveTo(float left, float top);
	void ResizeTo(float width, float height);

	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const { return fViewColor; }
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const { return fLowColor; }
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const { return fHighColor; }
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const { *font = fFont; }
	const BFont& Font() const { return fFont; }

	// Asks for the view to be drawn again.
	void Invalidate();

	// Drawing, in the view's own coordinates, valid inside Draw(). Each
	// uses the high colour.
	void FillRect(BRect rect);
	void StrokeRect(BRect rect);
	void StrokeLine(BPoint from, BPoint to);
	void FillEllipse(BRect rect);
	void StrokeEllipse(BRect rect);
	void DrawString(const char* text, BPoint baseline);
	float StringWidth(const char* text) const { return fFont.StringWidth(text); }
	void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }

	// Paints the view and its children through the painter, with the
	// view's top-left corner at origin and nothing outside clip.
	void DrawTree(Painter& painter, BPoint origin, BRect clip);
	// The deepest view of this tree under the point (in this view's
	// parent's coordinates), or null.
	BView* ViewAt(BPoint where);
	// The point in window coordinates, through the chain of parents.
	BPoint ConvertToWindow(BPoint where) const;

protected:
	// Takes on the parent's view colour as view and low colour, so that a
	// label or a control sits on its parent's background.
	void AdoptParentColors();
	// The vertical position of a baseline that centres one line of the
	// view's font in a band of the given height.
	float CenteredBaseline(float height) const;

private:
	friend class BWindow;
	void SetWindow(BWindow* window);

	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	std::vector<BView*> fChildren;
	rgb_color fViewColor{255, 255, 255, 255};
	rgb_color fLowColor{255, 255, 255, 255};
	rgb_color fHighColor{0, 0, 0, 255};
	BFont fFont = *be_plain_font;
	Painter* fPainter = nullptr;
	BPoint fOrigin;
};
