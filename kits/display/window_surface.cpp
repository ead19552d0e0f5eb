// The display side of a window: its X window, the painter that draws
// into it with Xlib and Xft, and the events it receives.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/Xft/Xft.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

#include "../app/application.h"
#include "../interface/painter.h"
#include "../interface/window.h"
#include "../interface/window_surface.h"
#include "display_connection.h"
#include "../interface/display_entries.h"

namespace {

// Xft keeps its own list of displays, shared by all threads.
std::mutex xft_lock;

// Shapes go through an X graphics context and text through an XftDraw on the same drawable. Fonts
// and pixel values are kept for the painter's lifetime. The class takes no lock itself: whoever
// creates, uses or destroys it holds xft_lock, as XWindowSurface does.
class XPainter : public Painter {
public:
	XPainter(Display* display, Drawable target, Visual* visual, Colormap colormap)
		: fDisplay(display), fTarget(target), fVisual(visual), fColormap(colormap),
		  fGC(XCreateGC(display, target, 0, nullptr)),
		  fDraw(XftDrawCreate(display, target, visual, colormap))
	{
	}

	~XPainter() override
	{
		// FontFor() also stores failed lookups, so an entry can be null.
		for (auto& [pattern, font] : fFonts) {
			if (font != nullptr)
				XftFontClose(fDisplay, font);
		}
		if (fDraw != nullptr)
			XftDrawDestroy(fDraw);
		XFreeGC(fDisplay, fGC);
	}

	void SetClip(const BRect& clip) override
	{
		// A negative size becomes 0 before the unsigned conversion, where it would turn into a
		// huge width. An empty clip then hides everything.
		XRectangle rect{short(clip.left), short(clip.top), ushort(std::max(0.0f, clip.Width())),
			ushort(std::max(0.0f, clip.Height()))};
		XSetClipRectangles(fDisplay, fGC, 0, 0, &rect, 1, Unsorted);
		// Xft does not look at the graphics context, so the same clip has to be set a second time
		// for text.
		if (fDraw != nullptr)
			XftDrawSetClipRectangles(fDraw, 0, 0, &rect, 1);
	}

	void FillRect(const BRect& rect, rgb_color color) override
	{
		if (rect.Width() <= 0 || rect.Height() <= 0)
			return;
		UseColor(color);
		XFillRectangle(fDisplay, fTarget, fGC, int(rect.left), int(rect.top),
			unsigned(rect.Width()), unsigned(rect.Height()));
	}

	void StrokeLine(BPoint from, BPoint to, rgb_color color) override
	{
		// Adding 1 on the right and bottom makes the end point itself part of the filled box, and
		// gives a horizontal or vertical line its thickness of one pixel.
		FillRect(BRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
					 std::max(from.y, to.y) + 1),
			color);
	}

	void FillEllipse(const BRect& rect, rgb_color color) override
	{
		UseColor(color);
		// X counts angles in 64ths of a degree, so 360 * 64 is the full turn.
		XFillArc(fDisplay, fTarget, fGC, int(rect.left), int(rect.top), unsigned(rect.Width()),
			unsigned(rect.Height()), 0, 360 * 64);
	}

	void StrokeEllipse(const BRect& rect, rgb_color color) override
	{
		UseColor(color);
		// X outlines reach one pixel beyond the given width and height. A width of 10 is passed as
		// 9 and touches 10 columns, the same ones a filled shape covers.
		XDrawArc(fDisplay, fTarget, fGC, int(rect.left), int(rect.top),
			unsigned(rect.Width() - 1), unsigned(rect.Height() - 1), 0, 360 * 64);
	}

	void DrawString(const char* text, BPoint baseline, const BFont& font,
		rgb_color color) override
	{
		XftFont* face = FontFor(font);
		if (face == nullptr || fDraw == nullptr)
			return;
		// Multiplying by 257 spreads 8 bits over 16: 0 stays 0 and 255 becomes 65535. The text is
		// opaque whatever alpha the colour has.
		XRenderColor value{ushort(color.red * 257), ushort(color.green * 257),
			ushort(color.blue * 257), 0xFFFF};
		XftColor xftColor;
		if (!XftColorAllocValue(fDisplay, fVisual, fColormap, &value, &xftColor))
			return;
		XftDrawStringUtf8(fDraw, &xftColor, face, int(std::lround(baseline.x)),
			int(std::lround(baseline.y)), reinterpret_cast<const FcChar8*>(text),
			int(std::strlen(text)));
		XftColorFree(fDisplay, fVisual, fColormap, &xftColor);
	}

private:
	// Colours are allocated once each: every allocation is a round trip
	// to the display.
	void UseColor(rgb_color color)
	{
		// One byte per channel, so red 0x12, green 0x34, blue 0x56 gives 0x123456. Alpha is left
		// out: colours that differ in alpha alone share a pixel value.
		uint32 key = uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
		auto found = fPixels.find(key);
		if (found == fPixels.end()) {
			XColor value{};
			value.red = ushort(color.red * 257);
			value.green = ushort(color.green * 257);
			value.blue = ushort(color.blue * 257);
			value.flags = DoRed | DoGreen | DoBlue;
			// When the colormap has no room the colour falls back to black, and that fallback is
			// cached like any other result.
			unsigned long pixel = XAllocColor(fDisplay, fColormap, &value)
				? value.pixel
				: BlackPixel(fDisplay, DefaultScreen(fDisplay));
			found = fPixels.emplace(key, pixel).first;
		}
		XSetForeground(fDisplay, fGC, found->second);
	}

	// Opens each distinct pattern once. A null result is remembered too, so a font that cannot be
	// opened is not searched for again at every string.
	XftFont* FontFor(const BFont& font)
	{
		std::string pattern = font.Pattern();
		auto found = fFonts.find(pattern);
		if (found != fFonts.end())
			return found->second;
		XftFont* face = XftFontOpenName(fDisplay, DefaultScreen(fDisplay), pattern.c_str());
		fFonts[pattern] = face;
		return face;
	}

	Display* fDisplay;
	Drawable fTarget;
	Visual* fVisual;
	Colormap fColormap;
	GC fGC;
	XftDraw* fDraw;
	std::map<std::string, XftFont*> fFonts;
	std::map<uint32, unsigned long> fPixels;
};

// Motif window manager hints, which most window managers read to leave
// out the buttons of functions a window does not offer.
struct MotifHints {
	// Xlib takes 32-bit property data as an array of long, even where long has 64 bits. The fields
	// must therefore stay long-sized, in this order, and five in number to match the count passed
	// to XChangeProperty().
	unsigned long flags;
	unsigned long functions;
	unsigned long decorations;
	long inputMode;
	unsigned long status;
};
// Set in flags, it tells the window manager that the functions field is filled in.
constexpr unsigned long kMotifFunctions = 1;
constexpr unsigned long kMotifResize = 2, kMotifMove = 4, kMotifMinimize = 8,
						kMotifMaximize = 16, kMotifClose = 32;

// Owns a display connection, a window and an off-screen pixmap. Views are drawn into the pixmap
// and Present() copies it to the window, so half-drawn content is never shown. An Expose event
// does not copy anything itself; it invalidates the target.
class XWindowSurface : public WindowSurface {
public:
	~XWindowSurface() override
	{
		// The order matters: the painter's Xft and X objects need a live pixmap and connection, so
		// it goes first and the connection last. Left to the member's own destructor, the painter
		// would be destroyed after the connection was closed.
		std::lock_guard guard(xft_lock);
		painter.reset();
		if (buffer)
			XFreePixmap(display, buffer);
		if (window)
			XDestroyWindow(display, window);
		close_display_connection(display);
	}

	_XDisplay* Display() const override { return display; }
	// For waiting on input. Xlib may already have read events into its own queue, which the
	// descriptor does not show, so ask HasPendingEvents() before sleeping on it.
	int EventDescriptor() const override { return ConnectionNumber(display); }
	bool HasPendingEvents() override { return XPending(display) > 0; }
	void DispatchEvents(BWindow& target) override;
	void Present(BWindow& target) override;

	::Display* display = nullptr;
	::Window window = 0;
	Pixmap buffer = 0;
	int width = 0;
	int height = 0;
	Atom protocols = 0;
	Atom deleteWindow = 0;
	std::unique_ptr<XPainter> painter;
};

}  // namespace

// Builds the whole surface before mapping the window, and hands ownership to the caller. Null
// means the connection could not be opened.
WindowSurface* display_open_window(BWindow* target, std::string* why)
{
	Display* display = open_display_connection(why);
	if (display == nullptr)
		return nullptr;
	const BRect frame = target->Frame();
	const uint32 flags = target->Flags();
	const std::string title = target->Title();
	// From here the surface owns the connection, so leaving early by an exception closes it.
	auto surface = std::make_unique<XWindowSurface>();
	surface->display = display;
	// X refuses windows and pixmaps of size zero, hence at least 1.
	surface->width = std::max(1, int(frame.Width()));
	surface->height = std::max(1, int(frame.Height()));
	int screen = DefaultScreen(display);
	XSetWindowAttributes attributes{};
	// Without a background the server leaves exposed areas alone instead of clearing them, which
	// avoids a flash before the next Present().
	attributes.background_pixmap = None;
	attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask
		| StructureNotifyMask | FocusChangeMask;
	surface->window = XCreateWindow(display, RootWindow(display, screen), int(frame.left),
		int(frame.top), unsigned(surface->width), unsigned(surface->height), 0, CopyFromParent,
		InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
	::Window window = surface->window;

	XStoreName(display, window, title.c_str());
	// XStoreName() sets the older title property, which has no notion of UTF-8; _NET_WM_NAME
	// carries the title with its encoding stated.
	Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
		PropModeReplace, reinterpret_cast<const unsigned char*>(title.c_str()),
		int(title.size()));
	// Format 32 data is read as long, so a plain pid_t would be too small here.
	long pid = long(getpid());
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
	std::string className = be_app != nullptr ? be_app->Signature() : title;
	XClassHint classHint{program_invocation_short_name, className.data()};
	XSetClassHint(display, window, &classHint);

	// The window stays where and as large as the program placed it.
	XSizeHints* size = XAllocSizeHints();
	// The US flags present the geometry as the user's choice, which window managers tend to
	// respect more than a program's.
	size->flags = USPosition | PPosition | USSize | PSize;
	size->x = int(frame.left);
	size->y = int(frame.top);
	size->width = surface->width;
	size->height = surface->height;
	// Comparing with the whole constant requires every bit of it, so a flag that shares just some
	// of its bits does not fix the size. Equal minimum and maximum sizes are how X expresses a
	// fixed size.
	if ((flags & B_NOT_RESIZABLE) == B_NOT_RESIZABLE) {
		size->flags |= PMinSize | PMaxSize;
		size->min_width = size->max_width = surface->width;
		size->min_height = size->max_height = surface->height;
	}
	XSetWMNormalHints(display, window, size);
	XFree(size);

	MotifHints motif{kMotifFunctions, 0, 0, 0, 0};
	if ((flags & B_NOT_RESIZABLE) != B_NOT_RESIZABLE)
		motif.functions |= kMotifResize;
	if (!(flags & B_NOT_MOVABLE))
		motif.functions |= kMotifMove;
	if (!(flags & B_NOT_MINIMIZABLE))
		motif.functions |= kMotifMinimize;
	// Zooming changes the size, so it also needs a resizable window.
	if (!(flags & B_NOT_ZOOMABLE) && (flags & B_NOT_RESIZABLE) != B_NOT_RESIZABLE)
		motif.functions |= kMotifMaximize;
	if (!(flags & B_NOT_CLOSABLE))
		motif.functions |= kMotifClose;
	Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
	XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&motif), 5);

	const window_type type = target->Type();
	Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
	Atom normal = XInternAtom(display,
		type == B_MODAL_WINDOW ? "_NET_WM_WINDOW_TYPE_DIALOG"
			: type == B_FLOATING_WINDOW ? "_NET_WM_WINDOW_TYPE_UTILITY"
										: "_NET_WM_WINDOW_TYPE_NORMAL",
		False);
	XChangeProperty(display, window, windowType, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&normal), 1);

	surface->protocols = XInternAtom(display, "WM_PROTOCOLS", False);
	surface->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
	// Asks for a message when the user closes the window. Without it a window manager would
	// typically cut the connection, and Xlib ends the program when that happens.
	XSetWMProtocols(display, window, &surface->deleteWindow, 1);

	// The window took depth and visual from its parent, so the actual values are asked for.
	// XCopyArea() fails unless pixmap and window have the same depth.
	XWindowAttributes info;
	XGetWindowAttributes(display, window, &info);
	surface->buffer = XCreatePixmap(display, window, unsigned(surface->width),
		unsigned(surface->height), unsigned(info.depth));
	{
		std::lock_guard guard(xft_lock);
		surface->painter = std::make_unique<XPainter>(display, surface->buffer, info.visual,
			info.colormap);
	}
	// Mapped last, so that the window manager finds all the properties above when it first handles
	// the window.
	XMapWindow(display, window);
	return surface.release();
}

void XWindowSurface::Present(BWindow& target)
{
	{
		// Held for the whole drawing pass. The mutex is not recursive, so drawing code must not
		// open or destroy a window surface on this thread.
		std::lock_guard guard(xft_lock);
		target.DrawViews(*painter);
	}
	// The painter's own context still carries the clip of the last view drawn and would cut the
	// copy; the default one is separate.
	GC gc = DefaultGC(display, DefaultScreen(display));
	XCopyArea(display, buffer, window, gc, 0, 0, unsigned(width), unsigned(height), 0, 0);
	// Requests wait in Xlib's buffer; without the flush the new picture could stay there while the
	// thread sleeps.
	XFlush(display);
}

void XWindowSurface::DispatchEvents(BWindow& target)
{
	// Empties the queue rather than taking one event, since events already read by Xlib no longer
	// wake a wait on the descriptor.
	while (XPending(display) > 0) {
		XEvent event;
		XNextEvent(display, &event);
		switch (event.type) {
			case Expose:
				target.Invalidate();
				break;
			// Synthetic events carry root coordinates. Real ones are relative to the parent, which
			// is often the window manager's frame, so their position is ignored.
			case ConfigureNotify:
				// The window manager reports where it put the window.
				if (event.xconfigure.send_event)
					target.MoveTo(float(event.xconfigure.x), float(event.xconfigure.y));
				break;
			case ButtonPress:
				if (event.xbutton.button == Button1)
					target.MouseDown(BPoint(float(event.xbutton.x), float(event.xbutton.y)));
				break;
			case ButtonRelease:
				if (event.xbutton.button == Button1)
					target.MouseUp(BPoint(float(event.xbutton.x), float(event.xbutton.y)));
				break;
			case KeyPress: {
				char bytes[16];
				KeySym key;
				// The bytes are not null-terminated; count gives their length. Keys that produce
				// no text, such as Shift alone, give 0 and are dropped.
				int count = XLookupString(&event.xkey, bytes, sizeof bytes, &key, nullptr);
				bool shift = (event.xkey.state & ShiftMask) != 0;
				// Shift+Tab commonly arrives as its own key symbol, ISO_Left_Tab. Both become a
				// tab, with the shift argument telling the direction.
				if (key == XK_Tab || key == XK_ISO_Left_Tab)
					target.KeyDown("\t", 1, shift || key == XK_ISO_Left_Tab);
				else if (count > 0)
					target.KeyDown(bytes, count, shift);
				break;
			}
			case ClientMessage:
				// WM_PROTOCOLS messages share one type; the first data item says which protocol is
				// meant. Closing is posted as a request and does not destroy anything here.
				if (event.xclient.message_type == protocols
					&& Atom(event.xclient.data.l[0]) == deleteWindow)
					target.PostMessage(B_QUIT_REQUESTED);
				break;
			default:
				break;
		}
	}
}
