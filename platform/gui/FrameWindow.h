#pragma once
// Private to the kit: the X window of a frame with its offscreen picture. It turns the
// window's events into the frame's input calls and copies redrawn areas to the screen.

#include "platform/gui/CRect.h"
#include "platform/gui/XConnection.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace VSTGUI
{

class CFrame;

class FrameWindow
{
public:
    // Creates, maps and flushes the window as a child of parent.
    FrameWindow(CFrame& frame, xcb_window_t parent, int32_t width, int32_t height);
    ~FrameWindow();
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    bool isOpen() const { return window != XCB_NONE; }
    xcb_window_t id() const { return window; }
    XConnection* connection() const { return x; }
    void resize(int32_t width, int32_t height);

    void handleEvents();
    // Areas whose views must be drawn again (frame coordinates).
    void invalidate(const CRect& rect);
    // Draws the invalid and dirty areas into the picture and copies them and the exposed
    // areas to the window.
    void redraw();
    // A drawing context on the picture for a command notification.
    cairo_t* createContext();

    bool toRoot(const CPoint& where, int32_t& rootX, int32_t& rootY) const;

    void takeKeyboardFocus();
    void returnKeyboardFocus();

private:
    void handle(const xcb_generic_event_t* event);
    void publishEmbedInfo();
    void forwardKey(const xcb_key_press_event_t& keyEvent);
    void copyToWindow(const std::vector<CRect>& areas);
    static void addArea(std::vector<CRect>& areas, CRect rect);

    CFrame& frame;
    XConnection* x;
    xcb_window_t parentWindow;
    xcb_window_t window = XCB_NONE;
    int32_t width;
    int32_t height;
    cairo_surface_t* picture = nullptr;
    cairo_surface_t* screen = nullptr;
    std::vector<CRect> invalidAreas;
    std::vector<CRect> exposedAreas;
    xcb_timestamp_t lastClickTime = 0;
    int32_t lastClickButton = 0;
    bool hasFocus = false;
    // The host's window that had the keyboard focus before we took it, or none.
    xcb_window_t previousFocus = XCB_NONE;
};

} // namespace VSTGUI
