/*
 * Shapes and text are reduced to single pixels that go through Blend(), the one place that changes
 * the pixel array and tests the clip. SetClip() keeps the clip inside the bitmap, so passing that
 * test also keeps the array index in range. render_view() makes a painter of a view's size and has
 * the view tree draw itself through it.
 */
#include "bitmap_painter.h"

#include <algorithm>
#include <cmath>

#include "glyph_cache.h"
#include "view.h"

namespace {

// Alpha is dropped and the top byte stays 0: red 255, green 128, blue 0 gives 0x00FF8000.
uint32 pack(rgb_color color)
{
	return uint32(color.blue) | uint32(color.green) << 8 | uint32(color.red) << 16;
}

// A plain cast rounds towards zero and would put -0.5 in pixel 0; floor puts it in pixel -1,
// outside the bitmap.
int floor_int(float value) { return int(std::floor(value)); }

}  // namespace

BitmapPainter::BitmapPainter(int width, int height)
	: fWidth(std::max(width, 0)), fHeight(std::max(height, 0)), fClipRight(fWidth),
	  fClipBottom(fHeight), fPixels(size_t(fWidth) * size_t(fHeight), 0)
{
}

rgb_color BitmapPainter::PixelAt(int x, int y) const
{
	if (x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return rgb_color{0, 0, 0, 0};
	uint32 pixel = fPixels[size_t(y) * size_t(fWidth) + size_t(x)];
	return rgb_color{uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), 255};
}

void BitmapPainter::SetClip(const BRect& clip)
{
	fClipLeft = std::clamp(floor_int(clip.left), 0, fWidth);
	fClipTop = std::clamp(floor_int(clip.top), 0, fHeight);
	// The lower bound is the left edge just clamped, so an inverted or outside rectangle gives an
	// empty clip: in a width of 100, edges 120 and 150 both become 100.
	fClipRight = std::clamp(floor_int(clip.right), fClipLeft, fWidth);
	fClipBottom = std::clamp(floor_int(clip.bottom), fClipTop, fHeight);
}

void BitmapPainter::Blend(int x, int y, rgb_color color, int coverage)
{
	if (x < fClipLeft || y < fClipTop || x >= fClipRight || y >= fClipBottom || coverage <= 0)
		return;
	uint32& pixel = fPixels[size_t(y) * size_t(fWidth) + size_t(x)];
	if (coverage >= 255) {
		pixel = pack(color);
		return;
	}
	// Signed arithmetic lets a channel fall as well as rise: from 200 towards 100 at coverage 128
	// gives 200 - 12800 / 255 = 150.
	auto mix = [&](int shift, uint8 value) {
		int old = int(pixel >> shift) & 0xFF;
		return uint32(old + (int(value) - old) * coverage / 255) << shift;
	};
	pixel = mix(16, color.red) | mix(8, color.green) | mix(0, color.blue);
}

void BitmapPainter::FillRect(const BRect& rect, rgb_color color)
{
	int left = std::max(floor_int(rect.left), fClipLeft);
	int right = std::min(floor_int(rect.right), fClipRight);
	int top = std::max(floor_int(rect.top), fClipTop);
	int bottom = std::min(floor_int(rect.bottom), fClipBottom);
	for (int y = top; y < bottom; y++) {
		for (int x = left; x < right; x++)
			Blend(x, y, color, 255);
	}
}

void BitmapPainter::StrokeLine(BPoint from, BPoint to, rgb_color color)
{
	// The added 1 takes in the end points: (2, 5) to (6, 5) fills columns 2 to 6 of row 5.
	FillRect(BRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
				 std::max(from.y, to.y) + 1),
		color);
}

void BitmapPainter::Ellipse(const BRect& rect, rgb_color color, bool outline)
{
	float radiusX = rect.Width() / 2.0f;
	float radiusY = rect.Height() / 2.0f;
	if (radiusX <= 0.0f || radiusY <= 0.0f)
		return;
	float centerX = rect.left + radiusX;
	float centerY = rect.top + radiusY;
	// A pixel belongs to the ellipse when its centre lies inside; the
	// outline is the one-pixel ring just inside the edge.
	auto inside = [&](float x, float y, float shrink) {
		float dx = (x - centerX) / (radiusX - shrink);
		float dy = (y - centerY) / (radiusY - shrink);
		return dx * dx + dy * dy <= 1.0f;
	};
	for (int y = floor_int(rect.top); y < floor_int(rect.bottom); y++) {
		for (int x = floor_int(rect.left); x < floor_int(rect.right); x++) {
			float px = float(x) + 0.5f;
			float py = float(y) + 0.5f;
			if (!inside(px, py, 0.0f))
				continue;
			// With a radius of 1 or less the inner ellipse would have a zero or negative radius,
			// so the shape is painted whole.
			if (outline && radiusX > 1.0f && radiusY > 1.0f && inside(px, py, 1.0f))
				continue;
			Blend(x, y, color, 255);
		}
	}
}

void BitmapPainter::FillEllipse(const BRect& rect, rgb_color color) { Ellipse(rect, color, false); }

void BitmapPainter::StrokeEllipse(const BRect& rect, rgb_color color) { Ellipse(rect, color, true); }

void BitmapPainter::DrawString(const char* text, BPoint baseline, const BFont& font,
	rgb_color color)
{
	rasterise_text(font, text, [&](float pen, const GlyphCoverage& glyph) {
		// Rounding the sum of baseline and pen puts each glyph on the nearest whole pixel.
		int originX = int(std::lround(baseline.x + pen)) + glyph.left;
		int originY = int(std::lround(baseline.y)) + glyph.top;
		for (int row = 0; row < glyph.height; row++) {
			for (int column = 0; column < glyph.width; column++) {
				Blend(originX + column, originY + row, color,
					glyph.coverage[row * glyph.pitch + column]);
			}
		}
	});
}

BitmapPainter render_view(BView* view)
{
	BRect bounds = view->Bounds();
	BitmapPainter painter(int(bounds.Width()), int(bounds.Height()));
	view->DrawTree(painter, BPoint(0, 0), bounds);
	return painter;
}
