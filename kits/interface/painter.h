// The few drawing operations views are drawn with. A window paints
// through one on its display; a BitmapPainter paints into memory, so a
// view tree can be drawn and saved without any display.
//
// Coordinates are pixels of the whole surface. Rectangles cover
// [left, right) × [top, bottom); line end points are included.
#pragma once

#include "font.h"
#include "interface_defs.h"

class Painter {
public:
	virtual ~Painter() = default;

	// Limits every later operation to the rectangle.
	virtual void SetClip(const BRect& clip) = 0;
	virtual void FillRect(const BRect& rect, rgb_color color) = 0;
	// Horizontal and vertical lines only, which is all the views draw.
	virtual void StrokeLine(BPoint from, BPoint to, rgb_color color) = 0;
	// The ellipse inscribed in the rectangle.
	virtual void FillEllipse(const BRect& rect, rgb_color color) = 0;
	virtual void StrokeEllipse(const BRect& rect, rgb_color color) = 0;
	// Text with its baseline starting at the point.
	virtual void DrawString(const char* text, BPoint baseline, const BFont& font,
		rgb_color color) = 0;
};
