// Colours, points and the constants of views and windows.
#pragma once

#include "../support/rect.h"
#include "../support/support_defs.h"

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
	constexpr bool operator==(const rgb_color&) const = default;
};

struct BPoint {
	float x = 0.0f;
	float y = 0.0f;
	constexpr BPoint() = default;
	constexpr BPoint(float x, float y) : x(x), y(y) {}
	constexpr bool operator==(const BPoint&) const = default;
};

// Pixels: a frame's right and bottom edges lie just outside it, so a view
// with the frame (0, 0, 200, 150) covers 200 × 150 pixels and its
// neighbour at (200, 0, ...) starts on the next column.

// Resizing modes: one nibble per edge of the view (left, top, right,
// bottom, from the highest nibble down), saying which edge of the parent
// that edge keeps its distance to.
enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x1010,
	B_FOLLOW_TOP = 0x0202,
	B_FOLLOW_RIGHT = 0x3030,
	B_FOLLOW_BOTTOM = 0x0404,
	B_FOLLOW_LEFT_RIGHT = 0x1030,
	B_FOLLOW_TOP_BOTTOM = 0x0204,
	B_FOLLOW_ALL = 0x1234,
};

// View flags.
enum : uint32 {
	B_WILL_DRAW = 1u << 29,
	B_FRAME_EVENTS = 1u << 27,
	B_NAVIGABLE = 1u << 25,
	B_NAVIGABLE_JUMP = 1u << 24,
};

enum window_type {
	B_TITLED_WINDOW = 1,
	B_DOCUMENT_WINDOW = 3,
	B_MODAL_WINDOW = 4,
	B_FLOATING_WINDOW = 5,
	B_BORDERED_WINDOW = 20,
	B_NO_BORDER_WINDOW = 19,
};

// Window flags.
enum : uint32 {
	B_NOT_MOVABLE = 1u << 0,
	B_NOT_CLOSABLE = 1u << 5,
	B_NOT_ZOOMABLE = 1u << 6,
	B_NOT_MINIMIZABLE = 1u << 14,
	B_NOT_H_RESIZABLE = 1u << 2,
	B_NOT_V_RESIZABLE = 1u << 3,
	B_NOT_RESIZABLE = B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE,
};

constexpr uint32 B_CURRENT_WORKSPACE = 0;

enum border_style { B_PLAIN_BORDER, B_FANCY_BORDER, B_NO_BORDER };

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

// Key codes a view's KeyDown() sees for keys without a character of
// their own.
enum : char {
	B_TAB = 0x09,
	B_ENTER = 0x0A,
	B_SPACE = 0x20,
};
