// A painter that draws into a bitmap in memory, with the same pixel
// layout as a B_RGB32 bitmap stream (blue, green, red, unused).
#pragma once

#include <vector>

#include "painter.h"

class BitmapPainter : public Painter {
public:
	BitmapPainter(int width, int height);

	int Width() const { return fWidth; }
	int Height() const { return fHeight; }
	rgb_color PixelAt(int x, int y) const;
	const std::vector<uint32>& Pixels() const { return fPixels; }

	void SetClip(const BRect& clip) override;
	void FillRect(const BRect& rect, rgb_color color) override;
	void StrokeLine(BPoint from, BPoint to, rgb_color color) override;
	void FillEllipse(const BRect& rect, rgb_color color) override;
	void StrokeEllipse(const BRect& rect, rgb_color color) override;
	void DrawString(const char* text, BPoint baseline, const BFont& font,
		rgb_color color) override;

private:
	void Blend(int x, int y, rgb_color color, int coverage);
	void Ellipse(const BRect& rect, rgb_color color, bool outline);

	int fWidth;
	int fHeight;
	int fClipLeft = 0;
	int fClipTop = 0;
	int fClipRight;
	int fClipBottom;
	std::vector<uint32> fPixels;
};

class BView;

// Draws a view and its children into a new bitmap of the view's size,
// without a display.
BitmapPainter render_view(BView* view);
