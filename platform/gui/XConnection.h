#pragma once
// Private to the kit: the one X connection of the process, shared by every frame and tooltip
// window and reference counted (the last release closes it, after finishing cairo's device
// for it). Events are read once and queued by window id, so each window handles only its own.
// Never the host's display; xcb only; no process-wide error handler.
// Thread: the user-interface thread(s) of the host; the shared state is locked.

#include "platform/gui/CKeyCode.h"

#include <cairo.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VSTGUI
{

struct FreeEvent
{
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using XEvent = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

class XConnection
{
public:
    // The shared connection (opened on first use from $DISPLAY), or nullptr with a message
    // on stderr when no X server can be reached.
    static XConnection* acquire();
    static void release(XConnection* connection);

    xcb_connection_t* get() const { return connection; }
    xcb_screen_t* screen() const { return defaultScreen; }
    xcb_visualtype_t* visual() const { return rootVisual; }
    xcb_atom_t atom(const char* name);
    // The key code of a key event, by the current keyboard mapping (locked: another frame's
    // thread may be refreshing it); false for keys that carry nothing.
    bool translate(const xcb_key_press_event_t& event, CKeyCode& key);
    bool broken() const;

    // Windows whose events are queued; events of other windows are dropped.
    void addWindow(xcb_window_t window);
    void removeWindow(xcb_window_t window);
    // Reads every pending event into the queues, then hands over this window's.
    std::vector<XEvent> takeEvents(xcb_window_t window);

    // A cairo surface on a window of this connection; the first one's device is kept so
    // that it can be finished before the connection closes.
    cairo_surface_t* createSurface(xcb_window_t window, int width, int height);

private:
    XConnection() = default;
    ~XConnection();
    bool open();
    void pump();

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* defaultScreen = nullptr;
    xcb_visualtype_t* rootVisual = nullptr;
    xcb_key_symbols_t* symbols = nullptr;
    cairo_device_t* device = nullptr;
    std::map<std::string, xcb_atom_t> atoms;
    std::map<xcb_window_t, std::deque<XEvent>> queues;
    std::mutex lock;
    int users = 0;
};

} // namespace VSTGUI
