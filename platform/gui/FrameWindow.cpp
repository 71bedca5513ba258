/*
 * Ties a frame to an X window and an offscreen picture of the same size. handleEvents turns input
 * into calls on the frame, while expose events only queue areas. redraw lets the frame draw the
 * invalid areas into the picture, then copies those and the exposed ones to the window, so an
 * exposure costs a copy and no view drawing. The window id doubles as the open flag: it is
 * XCB_NONE when the connection or the window could not be had. Keyboard focus is borrowed from the
 * host and handed back on request or at destruction.
 */
#include "platform/gui/FrameWindow.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

#include <cairo-xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VSTGUI
{
namespace
{

// Structure events are in the mask because they bring the reparent notice that keeps parentWindow
// current.
constexpr uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                               XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                               XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// In milliseconds, the unit of X event times.
constexpr xcb_timestamp_t doubleClickTime = 400;
constexpr uint32_t xembedMapped = 1;

CButtonState modifiersOf(uint16_t state)
{
    CButtonState buttons = 0;
    if ((state & XCB_MOD_MASK_SHIFT) != 0)
        buttons |= kShift;
    if ((state & XCB_MOD_MASK_CONTROL) != 0)
        buttons |= kControl;
    if ((state & XCB_MOD_MASK_1) != 0)
        buttons |= kAlt;
    return buttons;
}

// X reports the state from just before the event, so a press does not show its own button here;
// buttonOf supplies that one from the event's detail.
CButtonState heldButtonsOf(uint16_t state)
{
    CButtonState buttons = 0;
    if ((state & XCB_BUTTON_MASK_1) != 0)
        buttons |= kLButton;
    if ((state & XCB_BUTTON_MASK_2) != 0)
        buttons |= kMButton;
    if ((state & XCB_BUTTON_MASK_3) != 0)
        buttons |= kRButton;
    return buttons;
}

// 0 means a button the frame does not handle. Releases of the wheel buttons 4 and 5 end here too
// and are dropped by the caller.
CButtonState buttonOf(xcb_button_t button)
{
    switch (button)
    {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    default:
        return 0;
    }
}

} // namespace

// X refuses windows of zero width or height, hence the minimum of 1 for both.
FrameWindow::FrameWindow(CFrame& owner, xcb_window_t parent, int32_t w, int32_t h)
    : frame(owner), x(XConnection::acquire()), parentWindow(parent), width(std::max(w, 1)),
      height(std::max(h, 1))
{
    if (x == nullptr)
        return;
    xcb_connection_t* c = x->get();
    if (parent == XCB_NONE)
        parentWindow = x->screen()->root;
    window = xcb_generate_id(c);
    // The values must stand in the order of their mask bits: back pixel, border pixel, event mask,
    // colormap. The border pixel is given even without a border, since the inherited default fails
    // when the parent has another depth.
    const uint32_t values[] = {x->screen()->black_pixel, 0, eventMask,
                               x->screen()->default_colormap};
    // The root visual with its own colormap works inside any parent, whatever its visual.
    const xcb_void_cookie_t created = xcb_create_window_checked(
        c, x->screen()->root_depth, window, parentWindow, 0, 0, static_cast<uint16_t>(width),
        static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen()->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    // Waiting for the server's answer here costs a round trip, but a refused parent is known
    // before anything else is built on the window.
    if (xcb_generic_error_t* error = xcb_request_check(c, created))
    {
        std::fprintf(stderr,
                     "Tarvello: cannot create the editor window in the host's window 0x%x "
                     "(X error %d).\n",
                     parentWindow, error->error_code);
        std::free(error);
        // Marks the object as not open; the destructor then only has the connection to release.
        window = XCB_NONE;
        return;
    }
    x->addWindow(window);
    publishEmbedInfo();
    picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    screen = x->createSurface(window, width, height);
    // The new picture has no content yet, so the first redraw must draw all of it.
    invalidate(CRect(0, 0, width, height));
    xcb_map_window(c, window);
    xcb_flush(c);
}

FrameWindow::~FrameWindow()
{
    if (x == nullptr)
        return;
    if (window != XCB_NONE)
    {
        // The order matters: the focus goes back while the window still exists, the surface is
        // finished before the window it draws on is destroyed, and the connection is released last
        // because each step before needs it.
        returnKeyboardFocus();
        if (screen != nullptr)
        {
            cairo_surface_finish(screen);
            cairo_surface_destroy(screen);
        }
        x->removeWindow(window);
        xcb_destroy_window(x->get(), window);
        xcb_flush(x->get());
    }
    if (picture != nullptr)
        cairo_surface_destroy(picture);
    XConnection::release(x);
}

void FrameWindow::publishEmbedInfo()
{
    // Hosts that embed through XEMBED show the window only once it says "mapped".
    const xcb_atom_t info = x->atom("_XEMBED_INFO");
    // Two 32-bit items: the protocol version, 0, and the flags.
    const uint32_t data[] = {0, xembedMapped};
    xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, window, info, info, 32, 2, data);
}

void FrameWindow::resize(int32_t w, int32_t h)
{
    if (!isOpen() || w <= 0 || h <= 0 || (w == width && h == height))
        return;
    width = w;
    height = h;
    const uint32_t values[] = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    xcb_configure_window(x->get(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Cairo does not notice that a window changed size, so its surface must be told. The picture
    // cannot be resized and is replaced, whether the window grows or shrinks.
    cairo_xcb_surface_set_size(screen, w, h);
    cairo_surface_t* larger = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_destroy(picture);
    picture = larger;
    // The full area added next covers whatever was queued for the old size.
    invalidAreas.clear();
    invalidate(CRect(0, 0, w, h));
    xcb_flush(x->get());
}

// Keeps the list free of overlaps. The search starts over after each merge because the grown
// rectangle can reach an area already passed: with (0,20)-(10,30) and (20,0)-(30,25) stored,
// adding (5,5)-(25,9) misses the first and joins the second as (5,0)-(30,25), which now overlaps
// the first. Each merge removes one entry, so the loop ends.
void FrameWindow::addArea(std::vector<CRect>& areas, CRect rect)
{
    if (rect.isEmpty())
        return;
    // Overlapping areas are merged so nothing is drawn twice in one pass.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (auto area = areas.begin(); area != areas.end(); ++area)
        {
            if (area->rectOverlap(rect))
            {
                rect.unite(*area);
                areas.erase(area);
                merged = true;
                // The erase made the iterator invalid, so the inner loop has to be left here.
                break;
            }
        }
    }
    areas.push_back(rect);
}

void FrameWindow::invalidate(const CRect& rect)
{
    CRect area = rect;
    // Whatever lies outside the window is cut off, and addArea drops a rectangle that ends up
    // empty.
    area.bound(CRect(0, 0, width, height));
    addArea(invalidAreas, area);
}

cairo_t* FrameWindow::createContext()
{
    // The caller owns the returned context and must destroy it.
    return cairo_create(picture);
}

void FrameWindow::redraw()
{
    if (!isOpen())
        return;
    std::vector<CRect> dirty;
    // The frame's own dirty areas join those from invalidate, so overlapping requests from both
    // sources are drawn once.
    frame.collectDirtyRects(dirty);
    for (const CRect& rect : dirty)
        invalidate(rect);
    if (invalidAreas.empty() && exposedAreas.empty())
        return;

    std::vector<CRect> drawn;
    // Swapping empties the member list first. An area that a view invalidates while drawing then
    // waits for the next redraw and does not change the list being walked.
    drawn.swap(invalidAreas);
    if (!drawn.empty())
    {
        cairo_t* cairo = cairo_create(picture);
        for (const CRect& area : drawn)
        {
            CDrawContext context(cairo, area);
            frame.drawRect(&context, area);
        }
        cairo_destroy(cairo);
        cairo_surface_flush(picture);
    }
    // Exposed areas join only after the drawing: the picture already holds their content, and they
    // need just the copy.
    for (const CRect& area : exposedAreas)
        addArea(drawn, area);
    exposedAreas.clear();
    copyToWindow(drawn);
}

void FrameWindow::copyToWindow(const std::vector<CRect>& areas)
{
    cairo_t* cairo = cairo_create(screen);
    // The source operator replaces the window's pixels instead of blending over them. All
    // rectangles go into one path and are filled at once.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, picture, 0, 0);
    for (const CRect& area : areas)
        cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
    cairo_fill(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(screen);
    xcb_flush(x->get());
}

void FrameWindow::handleEvents()
{
    if (!isOpen() || x->broken())
        return;
    for (const XEvent& event : x->takeEvents(window))
        handle(event.get());
}

void FrameWindow::handle(const xcb_generic_event_t* event)
{
    // The top bit only marks events sent by another client, so it is masked off to get the type.
    switch (event->response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        CRect area(expose->x, expose->y, expose->x + expose->width, expose->y + expose->height);
        area.bound(CRect(0, 0, width, height));
        addArea(exposedAreas, area);
        break;
    }
    case XCB_BUTTON_PRESS:
    {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const CPoint where(press->event_x, press->event_y);
        const CButtonState modifiers = modifiersOf(press->state);
        // X reports the wheel as presses of buttons 4 (up) and 5 (down), one press for each notch.
        if (press->detail == 4 || press->detail == 5)
        {
            frame.handleWheel(where, press->detail == 4 ? 1.0f : -1.0f,
                              modifiers | heldButtonsOf(press->state));
            break;
        }
        const CButtonState button = buttonOf(press->detail);
        if (button == 0)
            break;
        CButtonState buttons = button | modifiers;
        // With presses of one button at 1000 and 1399 ms the second is a double click; at 1400 it
        // is not. The unsigned subtraction stays right when the server's time wraps around.
        if (lastClickButton == button && press->time - lastClickTime < doubleClickTime)
        {
            buttons |= kDoubleClick;
            // Forgetting the button makes a third quick press a single click again, not a second
            // double click.
            lastClickButton = 0;
        }
        else
        {
            lastClickButton = button;
            lastClickTime = press->time;
        }
        frame.handleMouseDown(where, buttons);
        break;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        const CButtonState button = buttonOf(release->detail);
        if (button != 0)
            frame.handleMouseUp(CPoint(release->event_x, release->event_y),
                                button | modifiersOf(release->state));
        break;
    }
    case XCB_MOTION_NOTIFY:
    {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        frame.handleMouseMoved(CPoint(motion->event_x, motion->event_y),
                               heldButtonsOf(motion->state) | modifiersOf(motion->state));
        break;
    }
    case XCB_LEAVE_NOTIFY:
    {
        const auto* leave = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        // An inferior leave means the pointer went into a child window and is still within the
        // frame; leaves caused by a grab do not move the pointer at all.
        if (leave->detail != XCB_NOTIFY_DETAIL_INFERIOR && leave->mode == XCB_NOTIFY_MODE_NORMAL)
            frame.handleMouseLeft();
        break;
    }
    case XCB_FOCUS_IN:
    {
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // The pointer detail means that keys arrive only because the pointer is over the window,
        // so there is no focus of ours to return later.
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            hasFocus = true;
        break;
    }
    case XCB_FOCUS_OUT:
    {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        // The focus has not really gone in these cases: it moved to a child, merely followed the
        // pointer, or is suspended by a keyboard grab.
        if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->mode == XCB_NOTIFY_MODE_GRAB ||
            focus->mode == XCB_NOTIFY_MODE_UNGRAB)
            break;
        hasFocus = false;
        frame.handleFocusLost();
        break;
    }
    case XCB_REPARENT_NOTIFY:
    {
        // Hosts that embed by reparenting move us into a window of theirs: keys we do not use
        // and the keyboard focus go back there from now on.
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->window == window)
            parentWindow = reparent->parent;
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        const auto* keyEvent = reinterpret_cast<const xcb_key_press_event_t*>(event);
        CKeyCode key;
        // A key that cannot be translated is neither offered to the frame nor forwarded.
        if (!x->translate(*keyEvent, key))
            break;
        const bool used = (event->response_type & 0x7f) == XCB_KEY_PRESS ? frame.onKeyDown(key)
                                                                         : frame.onKeyUp(key);
        // A synthetic key comes from the host, which has had it already: sending it back
        // could bounce it between the host and us for good.
        if (!used && (event->response_type & 0x80) == 0)
            forwardKey(*keyEvent);
        break;
    }
    default:
        break;
    }
}

void FrameWindow::forwardKey(const xcb_key_press_event_t& keyEvent)
{
    // A key nobody here uses belongs to the host (its shortcuts).
    if (parentWindow == x->screen()->root)
        return;
    // X sends an event as exactly 32 bytes, so it is copied into a zeroed buffer of that size.
    char buffer[32];
    std::memset(buffer, 0, sizeof buffer);
    xcb_key_press_event_t forwarded = keyEvent;
    forwarded.event = parentWindow;
    forwarded.child = XCB_NONE;
    std::memcpy(buffer, &forwarded, sizeof forwarded);
    const uint32_t mask = (keyEvent.response_type & 0x7f) == XCB_KEY_PRESS
                              ? XCB_EVENT_MASK_KEY_PRESS
                              : XCB_EVENT_MASK_KEY_RELEASE;
    // Propagation is on: if no client selected key events on the parent, its ancestors get their
    // chance.
    xcb_send_event(x->get(), 1, parentWindow, mask, buffer);
    xcb_flush(x->get());
}

bool FrameWindow::toRoot(const CPoint& where, int32_t& rootX, int32_t& rootY) const
{
    if (!isOpen())
        return false;
    // This waits for the server's reply. On failure the two outputs keep their old values.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        x->get(),
        xcb_translate_coordinates(x->get(), window, x->screen()->root,
                                  static_cast<int16_t>(where.x), static_cast<int16_t>(where.y)),
        nullptr);
    if (reply == nullptr)
        return false;
    rootX = reply->dst_x;
    rootY = reply->dst_y;
    std::free(reply);
    return true;
}

void FrameWindow::takeKeyboardFocus()
{
    if (!isOpen())
        return;
    // Remember which of the host's windows had the keys, to give them back there.
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr);
    previousFocus = XCB_NONE;
    // Our own window and the pointer-root mode are not windows of the host to return to, so they
    // count as none.
    if (focus != nullptr && focus->focus != window && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)
        previousFocus = focus->focus;
    std::free(focus);
    // Set without waiting for the focus event, so that a return requested straight afterwards
    // still works.
    hasFocus = true;
    xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(x->get());
}

void FrameWindow::returnKeyboardFocus()
{
    // Without the focus there is nothing to give back, and setting it anyway would pull the keys
    // away from whichever window has them now.
    if (!isOpen() || !hasFocus)
        return;
    hasFocus = false;
    // Back to the host, so its shortcuts work again: to the parent first, then to the window
    // that had the keys before; if that one is gone by now, its error leaves the parent.
    xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_PARENT, parentWindow, XCB_CURRENT_TIME);
    if (previousFocus != XCB_NONE)
        xcb_set_input_focus(x->get(), XCB_INPUT_FOCUS_PARENT, previousFocus, XCB_CURRENT_TIME);
    previousFocus = XCB_NONE;
    xcb_flush(x->get());
}

} // namespace VSTGUI
