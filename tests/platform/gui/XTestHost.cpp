/*
 * Drives a GUI under test from a separate X client: it makes windows to embed in, feeds input
 * through the XTest extension and reads window state and pixels back from the server. Everything
 * goes over one connection opened in the constructor, and the other methods use it unchecked, so
 * ok() must hold before they are called. Requests are only queued by xcb, so methods that change
 * something end in a round trip or poll the server until the change shows. Queries fetch their
 * reply at once and turn a failed one into an empty or zero result.
 */
#include "tests/platform/gui/XTestHost.h"

#include <png.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace guitest
{
namespace
{

constexpr uint32_t shiftLeftKeysym = 0xffe1;

// Owns a reply that xcb allocated with malloc, so that early returns release it too. It must not
// be copied, because both holders would free the same pointer. A null reply, which is how a failed
// request shows up here, tests false and has to be checked before -> is used.
template <typename Reply> struct Freed
{
    Reply* reply;
    explicit Freed(Reply* r) : reply(r) {}
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

XTestHost::XTestHost()
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        error = "DISPLAY is not set: the GUI tests need an X server (run them through ctest or "
                "tests/xvfb-launcher)";
        return;
    }
    int screenNumber = 0;
    // A server started without -noreset restarts when its last client leaves and refuses
    // connections for a moment.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // xcb_connect returns an object even when it fails, so failure is read from the error
        // state and the object still has to be disconnected. Resetting the pointer to null is what
        // tells the code after the loop that all 100 attempts, about two seconds of pauses, were
        // used up.
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) == 0)
            break;
        xcb_disconnect(connection);
        connection = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (connection == nullptr)
    {
        error = std::string("cannot connect to the X server at DISPLAY=") + std::getenv("DISPLAY");
        return;
    }
    // The default screen's number comes from DISPLAY, and the setup data can only be walked as a
    // list, so the iterator is stepped that many times: number 0 takes the first screen.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root = screens.data->root;
    // The extension data belongs to the connection's cache and must not be freed. When XTest is
    // absent the connection stays open and only the error text makes ok() false, so the destructor
    // still has something to close.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
    if (xtest == nullptr || xtest->present == 0)
        error = "the X server has no XTest extension: the GUI tests cannot send input";
    symbols = xcb_key_symbols_alloc(connection);
}

XTestHost::~XTestHost()
{
    if (connection == nullptr)
        return;
    // Holds only windows made by createWindow and not yet passed to destroyWindow. The symbols
    // table uses the connection, so it goes before the disconnect.
    for (uint32_t window : windows)
        xcb_destroy_window(connection, window);
    xcb_key_symbols_free(symbols);
    xcb_flush(connection);
    xcb_disconnect(connection);
}

uint32_t XTestHost::createWindow(int x, int y, int width, int height)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const uint32_t window = xcb_generate_id(connection);
    // The server reads these values in ascending order of the mask bits, not in the order the mask
    // is written: background pixel, override-redirect, event mask. A new attribute has to be
    // inserted at its bit's place.
    const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Override-redirect: no window manager moves it; Xvfb has none anyway.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    windows.push_back(window);
    // Mapping takes effect asynchronously, so this polls for at most 200 times 5 ms, about a
    // second. The window id is returned even if the window never became viewable.
    for (int i = 0; i < 200 && !isViewable(window); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return window;
}

void XTestHost::unmap(uint32_t window)
{
    xcb_unmap_window(connection, window);
    sync();
}

void XTestHost::map(uint32_t window)
{
    xcb_map_window(connection, window);
    for (int i = 0; i < 200 && !isViewable(window); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void XTestHost::reparent(uint32_t child, uint32_t newParent)
{
    xcb_reparent_window(connection, child, newParent, 0, 0);
    sync();
}

void XTestHost::destroyWindow(uint32_t window)
{
    xcb_destroy_window(connection, window);
    // Forgetting the id keeps the destructor from destroying the window a second time.
    std::erase(windows, window);
    sync();
}

void XTestHost::pump(const std::function<void()>& idle, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The round trip comes first so that the server has acted on earlier requests, and the
        // pause gives the resulting events time to reach the other connection before idle looks
        // for them.
        sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        idle();
    }
}

bool XTestHost::pumpUntil(const std::function<void()>& idle, const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i)
    {
        // Idle runs before the condition is tested, so it is called at least once even if the
        // condition already holds on entry.
        idle();
        if (condition())
            return true;
        sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Image XTestHost::capture(uint32_t window)
{
    Image image;
    Freed geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return image;
    // The server refuses to read a window that is not viewable or reaches off the screen. That
    // leaves a null reply, and the caller gets the image without pixels.
    Freed reply(xcb_get_image_reply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                  0, geometry->width, geometry->height, ~0u),
                                    nullptr));
    if (!reply)
        return image;
    image.width = geometry->width;
    image.height = geometry->height;
    const uint8_t* data = xcb_get_image_data(reply.reply);
    const int length = xcb_get_image_data_length(reply.reply);
    // Depth 24/32 Z pixmaps are 32 bits per pixel, little-endian BGRX.
    const int stride = length / image.height;
    image.pixels.resize(static_cast<size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = data + y * stride + x * 4;
            image.pixels[static_cast<size_t>(y * image.width + x)] = Rgb{p[2], p[1], p[0]};
        }
    }
    return image;
}

bool XTestHost::writePng(const Image& image, const std::string& path) const
{
    png_image png;
    // libpng's simplified API expects the structure zeroed before the version and format are set.
    // The row stride of 0 passed below means tightly packed rows, so this relies on Rgb being
    // exactly three bytes in the order red, green, blue.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

std::vector<uint32_t> XTestHost::children(uint32_t window)
{
    std::vector<uint32_t> result;
    Freed tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* list = xcb_query_tree_children(tree.reply);
    // The list lies inside the reply, which is freed on return, so the ids are copied. The server
    // lists children from the bottom of the stacking order to the top.
    result.assign(list, list + xcb_query_tree_children_length(tree.reply));
    return result;
}

bool XTestHost::isViewable(uint32_t window)
{
    Freed attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<uint32_t> XTestHost::xembedInfo(uint32_t window)
{
    const char name[] = "_XEMBED_INFO";
    // Asks only for an existing atom: if no client has ever interned the name, no window can carry
    // the property. The length passed leaves out the terminating zero.
    Freed atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    Freed property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom->atom, atom->atom, 0, 2),
        nullptr));
    // A missing property still gets a reply, but with format 0. The length below is in bytes,
    // hence the division by 4, while the 2 in the request counts 32-bit units.
    if (!property || property->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property.reply));
    return std::vector<uint32_t>(values,
                                 values + xcb_get_property_value_length(property.reply) / 4);
}

std::string XTestHost::windowName(uint32_t window)
{
    Freed property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!property)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(property.reply));
    // Property data has no terminating zero, so the length has to come from the reply. A window
    // without a name gives an empty string, and the limit of 1024 units cuts names at 4096 bytes.
    return std::string(text, static_cast<size_t>(xcb_get_property_value_length(property.reply)));
}

uint32_t XTestHost::findPopup(const std::string& text)
{
    for (uint32_t window : children(root))
    {
        Freed attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        // The name is compared last because it costs another round trip. A window that vanished
        // since the list was taken has no attributes and is passed over.
        if (attributes && attributes->override_redirect != 0 &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && windowName(window) == text)
            return window;
    }
    return 0;
}

void XTestHost::fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
{
    // The coordinates are relative to the root and matter only for motion, where detail 0 means an
    // absolute position. The time field is a delay, and XCB_CURRENT_TIME is zero, so the event
    // happens at once.
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
    sync();
}

void XTestHost::sync()
{
    // The server answers a connection's requests in order, so once this reply is here all earlier
    // ones have been processed. The focus itself is of no interest; the request is simply a cheap
    // one that has a reply.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void XTestHost::moveTo(uint32_t window, int x, int y)
{
    Freed translated(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, window, root, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y)),
        nullptr));
    if (translated)
        fake(XCB_MOTION_NOTIFY, 0, translated->dst_x, translated->dst_y);
}

void XTestHost::press(int button)
{
    fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
}

void XTestHost::release(int button)
{
    fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
}

void XTestHost::click(uint32_t window, int x, int y, int button)
{
    moveTo(window, x, y);
    press(button);
    release(button);
}

void XTestHost::wheel(int steps)
{
    // X has no wheel events: each notch is a press and release of button 4 or 5. For example, -3
    // gives three clicks of button 5, and 0 gives none.
    const int button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i)
    {
        press(button);
        release(button);
    }
}

uint8_t XTestHost::keycodeOf(uint32_t keysym)
{
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // Several keys can carry the same keysym; the first is used. A keysym on no key gives 0, which
    // is not a valid X keycode. The list is allocated for the caller and has to be freed.
    const uint8_t code = codes != nullptr ? codes[0] : 0;
    std::free(codes);
    return code;
}

void XTestHost::keyDown(uint32_t keysym)
{
    fake(XCB_KEY_PRESS, keycodeOf(keysym));
}

void XTestHost::keyUp(uint32_t keysym)
{
    fake(XCB_KEY_RELEASE, keycodeOf(keysym));
}

void XTestHost::typeKey(uint32_t keysym)
{
    keyDown(keysym);
    keyUp(keysym);
}

uint32_t XTestHost::focusedWindow()
{
    Freed focus(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Besides window ids this can be 0 for no focus or 1 for focus that follows the pointer.
    return focus ? focus->focus : 0;
}

void XTestHost::setFocus(uint32_t window)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

void XTestHost::sendKey(uint32_t window, uint32_t keysym)
{
    xcb_key_press_event_t key;
    std::memset(&key, 0, sizeof key);
    key.response_type = XCB_KEY_PRESS;
    key.detail = keycodeOf(keysym);
    key.root = root;
    key.event = window;
    key.same_screen = 1;
    // xcb_send_event takes 32 bytes from the pointer whatever the event type, so the event is
    // passed in a buffer of that size.
    char buffer[32];
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, &key, sizeof key);
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_KEY_PRESS, buffer);
    sync();
}

void XTestHost::listenForKeys(uint32_t window)
{
    // Selecting events replaces this connection's whole mask for the window, so the structure
    // events chosen in createWindow are named again. Other clients' masks are untouched.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    sync();
}

std::vector<uint32_t> XTestHost::takeKeyPresses()
{
    // Events the server sent before the reply precede it in the stream, so after this round trip
    // they are already queued and polling does not miss them.
    sync();
    std::vector<uint32_t> receivers;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
    {
        // The top bit marks events made with SendEvent, as sendKey does; masking it counts those
        // and real presses alike. Everything else in the queue is discarded.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            receivers.push_back(reinterpret_cast<xcb_key_press_event_t*>(event)->event);
        std::free(event);
    }
    return receivers;
}

void XTestHost::typeText(const std::string& ascii)
{
    for (char c : ascii)
    {
        const auto keysym = static_cast<uint32_t>(static_cast<unsigned char>(c));
        // A character only on the shifted level of its key needs Shift held.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        // Column 0 is the key without Shift. For 'A' (0x41) on a key whose column 0 is 'a' (0x61)
        // the two differ, so Shift is held. Keysyms equal character codes for printable ASCII
        // only. codes[0] is also the key that keycodeOf picks, so the test and the press agree.
        const bool shifted =
            codes != nullptr && xcb_key_symbols_get_keysym(symbols, codes[0], 0) != keysym;
        std::free(codes);
        if (shifted)
            keyDown(shiftLeftKeysym);
        typeKey(keysym);
        if (shifted)
            keyUp(shiftLeftKeysym);
    }
}

uint8_t XTestHost::mapSpareKey(uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    const auto count = static_cast<uint8_t>(setup->max_keycode - first + 1);
    Freed mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.reply);
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
    {
        bool empty = true;
        // The mapping is one flat table with perKeycode entries for each key, and a key is spare
        // only if all of them are empty. With 7 columns and a first keycode of 8, row 2 covers
        // entries 14 to 20 and is keycode 10.
        for (int column = 0; column < perKeycode; ++column)
            empty = empty && keysyms[code * perKeycode + column] == XCB_NO_SYMBOL;
        if (empty)
        {
            const auto keycode = static_cast<uint8_t>(first + code);
            setKeysyms(keycode, keysym);
            return keycode;
        }
    }
    return 0;
}

void XTestHost::unmapKey(uint8_t keycode)
{
    setKeysyms(keycode, XCB_NO_SYMBOL);
}

void XTestHost::setKeysyms(uint8_t keycode, uint32_t keysym)
{
    // The same keysym goes into the plain and the shifted column, so the key gives it whether or
    // not Shift is down. The symbols table is not refreshed here, so type such a key by its
    // keycode.
    const xcb_keysym_t both[] = {keysym, keysym};
    xcb_change_keyboard_mapping(connection, 1, keycode, 2, both);
    sync();
}

void XTestHost::typeKeycode(uint8_t keycode)
{
    fake(XCB_KEY_PRESS, keycode);
    fake(XCB_KEY_RELEASE, keycode);
}

} // namespace guitest
