/*
 * Opens the connection to the X server, counts its users and sorts incoming events into one queue
 * per registered window. An owner calls acquire, registers its windows with addWindow, then polls
 * takeEvents, which first reads whatever the socket holds through pump and then hands over that
 * window's share. Two locks divide the state: sharedLock covers the shared pointer and the user
 * count, while the member lock covers the atom cache, the queues, the key symbols and the cairo
 * device. The last release runs the destructor, whose order matters to cairo.
 */
#include "platform/gui/XConnection.h"

#include "platform/gui/KeyTranslation.h"

#include <cairo-xcb.h>

#include <cstdio>
#include <cstring>

namespace VSTGUI
{
namespace
{

// Trivially destructible: nothing of this runs when the library is unloaded.
std::mutex sharedLock;
// Guarded by sharedLock; null before the first successful acquire and again after the last
// release.
XConnection* shared = nullptr;

// The window an event belongs to, or XCB_NONE for events no window of ours handles.
xcb_window_t windowOf(const xcb_generic_event_t* event)
{
    // The mask strips the top bit, which X sets on events sent by another client: a client message
    // has type 33 but arrives as 161 when sent, and 161 & 0x7f is 33 again.
    switch (event->response_type & 0x7f)
    {
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t*>(event)->window;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        // All four share the layout of the key event.
        return reinterpret_cast<const xcb_key_press_event_t*>(event)->event;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_enter_notify_event_t*>(event)->event;
    // Focus events have a shorter layout without time and root, so reading them as key events
    // would give a wrong window.
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return reinterpret_cast<const xcb_focus_in_event_t*>(event)->event;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->event;
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t*>(event)->window;
    default:
        return XCB_NONE;
    }
}

} // namespace

XConnection* XConnection::acquire()
{
    std::lock_guard<std::mutex> guard(sharedLock);
    if (shared == nullptr)
    {
        // Published in `shared` only once open succeeds, so a failed attempt leaves it null and
        // the next acquire tries again.
        auto* created = new XConnection;
        if (!created->open())
        {
            delete created;
            return nullptr;
        }
        shared = created;
    }
    ++shared->users;
    return shared;
}

// Needs exactly one call per successful acquire. The lock is held through the delete, so an
// acquire on another thread waits until the old connection is closed and then opens a new one.
void XConnection::release(XConnection* connection)
{
    if (connection == nullptr)
        return;
    std::lock_guard<std::mutex> guard(sharedLock);
    if (--connection->users == 0)
    {
        if (shared == connection)
            shared = nullptr;
        delete connection;
    }
}

bool XConnection::open()
{
    int screenNumber = 0;
    // A null name makes xcb read DISPLAY and report its screen number: ":0.1" gives 1. Failure
    // comes back as an error object rather than null, hence the second test below; the destructor
    // disconnects that object too.
    connection = xcb_connect(nullptr, &screenNumber);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
    {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Tarvello: cannot open the editor: no connection to the X server "
                     "(DISPLAY=%s). Check that an X server runs and DISPLAY names it.\n",
                     display != nullptr ? display : "unset");
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    defaultScreen = screens.data;
    // The screen names its root visual only by id, but cairo needs the full description, so the
    // depths are searched for it. The break leaves just the inner loop; the outer one stops on its
    // rootVisual test.
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(defaultScreen);
         depths.rem > 0 && rootVisual == nullptr; xcb_depth_next(&depths))
    {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
             visuals.rem > 0; xcb_visualtype_next(&visuals))
        {
            if (visuals.data->visual_id == defaultScreen->root_visual)
            {
                rootVisual = visuals.data;
                break;
            }
        }
    }
    symbols = xcb_key_symbols_alloc(connection);
    return rootVisual != nullptr && symbols != nullptr;
}

// Also runs on a half-opened object when open fails, so each handle is tested before it is freed.
XConnection::~XConnection()
{
    queues.clear();
    if (device != nullptr)
    {
        // cairo keeps a device per connection; it must let go before the socket closes.
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    if (symbols != nullptr)
        xcb_key_symbols_free(symbols);
    if (connection != nullptr)
        xcb_disconnect(connection);
}

bool XConnection::broken() const
{
    return xcb_connection_has_error(connection) != 0;
}

// The first request for a name waits for the server's reply with the lock held; later ones come
// from the cache. A failed request is cached as XCB_ATOM_NONE.
xcb_atom_t XConnection::atom(const char* name)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    atoms.emplace(name, value);
    return value;
}

bool XConnection::translate(const xcb_key_press_event_t& event, CKeyCode& key)
{
    std::lock_guard<std::mutex> guard(lock);
    return translateKey(symbols, event, key);
}

void XConnection::addWindow(xcb_window_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    // Indexing creates an empty queue; a window already registered keeps its waiting events.
    queues[window];
}

void XConnection::removeWindow(xcb_window_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    // Events not yet taken are freed with the queue, and pump drops later ones for this id.
    queues.erase(window);
}

// The caller must hold `lock`, which is not recursive. It returns as soon as nothing is pending.
// Only neighbouring motion events merge: motion, motion, press, motion leaves three, so a press
// keeps its place among the movements.
void XConnection::pump()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection))
    {
        // Takes ownership at once, so each `continue` below frees the event.
        XEvent event(raw);
        // Errors (response type 0) of our unchecked requests are not fatal: drop them.
        if (event->response_type == 0)
            continue;
        // The keyboard was remapped (a new layout, another keyboard): keys read from now on
        // must give the new characters.
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
        {
            xcb_refresh_keyboard_mapping(
                symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
            continue;
        }
        auto queue = queues.find(windowOf(event.get()));
        if (queue == queues.end())
            continue;
        // A backlog of pointer motion only needs its latest position.
        if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY && !queue->second.empty() &&
            (queue->second.back()->response_type & 0x7f) == XCB_MOTION_NOTIFY)
            queue->second.back() = std::move(event);
        else
            queue->second.push_back(std::move(event));
    }
}

std::vector<XEvent> XConnection::takeEvents(xcb_window_t window)
{
    std::lock_guard<std::mutex> guard(lock);
    pump();
    std::vector<XEvent> events;
    auto queue = queues.find(window);
    if (queue == queues.end())
        return events;
    for (XEvent& event : queue->second)
        events.push_back(std::move(event));
    // Empties the queue but keeps its map entry, since that entry is what marks the window as
    // registered.
    queue->second.clear();
    return events;
}

cairo_surface_t* XConnection::createSurface(xcb_window_t window, int width, int height)
{
    cairo_surface_t* surface =
        cairo_xcb_surface_create(connection, window, rootVisual, width, height);
    std::lock_guard<std::mutex> guard(lock);
    // cairo lends the device without a reference; the extra one taken here keeps it alive until
    // the destructor finishes it, even after the surfaces are gone.
    if (device == nullptr && cairo_surface_get_device(surface) != nullptr)
        device = cairo_device_reference(cairo_surface_get_device(surface));
    return surface;
}

} // namespace VSTGUI
