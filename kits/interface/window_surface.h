// The display side of a shown window: its window on the display and the
// events it receives there. The display part makes it when the window's
// thread starts; the window drives it from that thread only.
#pragma once

struct _XDisplay;
class BWindow;

class WindowSurface {
public:
	virtual ~WindowSurface() = default;

	// The window's own connection, for the bell of its thread.
	virtual _XDisplay* Display() const = 0;
	// The descriptor the window's loop waits on for events.
	virtual int EventDescriptor() const = 0;
	virtual bool HasPendingEvents() = 0;
	// Hands every event that has arrived to the window: clicks, keys,
	// exposure (as Invalidate()), moves, and the close button (as
	// B_QUIT_REQUESTED).
	virtual void DispatchEvents(BWindow& window) = 0;
	// Draws the window's views and shows the result.
	virtual void Present(BWindow& window) = 0;
};
