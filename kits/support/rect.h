// An axis-aligned rectangle with inclusive float edges.
#pragma once

// Keeps a rectangle as four edges; Width() and Height() are plain differences, so columns 0 to 9
// give 9, not 10. The default, 0 to -1, is invalid and contains no point.
struct BRect {
	float left = 0.0f;
	float top = 0.0f;
	float right = -1.0f;
	float bottom = -1.0f;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b)
		: left(l), top(t), right(r), bottom(b) {}

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }
	constexpr bool Contains(float x, float y) const
	{
		return x >= left && x <= right && y >= top && y <= bottom;
	}
	constexpr bool operator==(const BRect&) const = default;
};
