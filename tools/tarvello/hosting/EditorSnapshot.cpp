/*
 * Opens a plug-in's editor inside a bare X window, keeps it idling until it has drawn, and
 * converts the window's pixels into a cairo image. snapshotEditor() drives the sequence: connect,
 * create and show the window, open the editor, settle its size, idle, read back. Display,
 * TopWindow and OpenEditor each hold one resource and release it in their destructors, so a
 * HostingError thrown at any step undoes the earlier ones in reverse order. The window and the
 * pixel reading share Display's connection, which has to outlive them.
 */
#include "tools/tarvello/hosting/EditorSnapshot.h"

#include "tools/host/PluginHost.h"
#include "tools/tarvello/hosting/HostingError.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds frameTime{16}; // the idle rate of a 60 Hz host
// Used for two separate waits: for the top window to appear, and for the editor's own window once
// the settle time is over.
constexpr std::chrono::seconds showTimeout{5};

// A default-constructed Size, 0 by 0, stands for "not known"; callers compare against Size{} to
// test for it.
struct Size
{
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

std::string sizeText(const Size& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The editor's rectangle, or an empty size when it does not (yet) know it.
Size editorSize(PluginHost& host)
{
    vst2::Rect* rect = nullptr;
    host.dispatch(vst2::EffectOpcode::editGetRect, 0, 0, &rect);
    // The pointer stays null if the plug-in fills nothing in, and an inverted or zero-area
    // rectangle counts as unknown too. The origin need not be 0: left 10 and right 410 give a
    // width of 400.
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return {};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands replies over as malloc'd memory, which is why free is the deleter. A null reply stays
// null and is not freed, so callers test the pointer for failure.
template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

class Display
{
public:
    Display()
    {
        const char* name = std::getenv("DISPLAY");
        // Checked ahead of connecting so that an unset variable gets its own message.
        // xcb_connect(nullptr) reads DISPLAY itself; the name is kept for the error text.
        if (!name || !*name)
            throw HostingError("no X display: set DISPLAY or run under xvfb-run");
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect reports failure through the connection's state and not by returning null.
        // Even a failed connection has to be disconnected, and here by hand, since the destructor
        // does not run when a constructor throws.
        if (xcb_connection_has_error(connection))
        {
            xcb_disconnect(connection);
            throw HostingError("cannot connect to the X display '" + std::string(name) +
                               "': is its X server running? (xvfb-run gives a virtual one)");
        }
        // DISPLAY may name a screen after the dot: ":0.1" gives screenNumber 1, and the iterator
        // steps once to reach it.
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        screen = screens.data;
    }
    ~Display() { xcb_disconnect(connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Events on our own window are not needed; reading them keeps the queue short.
    void drainEvents() const
    {
        // Polling does not block; it returns null once nothing is queued. Each event is malloc'd
        // and belongs to the caller.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }

    xcb_connection_t* connection;
    xcb_screen_t* screen;
};

// Override-redirect: a window manager neither moves nor decorates it, so it stays whole on
// the screen, where its pixels can be read.
class TopWindow
{
public:
    TopWindow(const Display& display, const Size& size) : x(display.connection)
    {
        id = xcb_generate_id(x);
        // X reads these values in the order of the mask bits, from lowest to highest: the back
        // pixel first, then override-redirect. Reordering the array alone would swap their
        // meanings.
        const uint32_t values[] = {display.screen->black_pixel, 1};
        xcb_create_window(x, display.screen->root_depth, id, display.screen->root, 0, 0,
                          static_cast<uint16_t>(size.width), static_cast<uint16_t>(size.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, display.screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const char title[] = "tarvello screenshot";
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof(title) - 1, title);
        xcb_map_window(x, id);
        // xcb buffers requests on the client side; the flush sends the creation and the mapping to
        // the server.
        xcb_flush(x);
    }
    ~TopWindow()
    {
        xcb_destroy_window(x, id);
        xcb_flush(x);
    }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    void resize(const Size& size) const
    {
        // Width precedes height because its mask bit is the lower one.
        const uint32_t values[] = {static_cast<uint32_t>(size.width),
                                   static_cast<uint32_t>(size.height)};
        xcb_configure_window(x, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(x);
    }

    // Viewable means that the window and all its ancestors are mapped, which is stricter than
    // being mapped itself. A missing reply, as for a window that has just been destroyed, counts
    // as not viewable.
    bool viewable(xcb_window_t window) const
    {
        const auto attributes = owned(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Mapping is asynchronous, so the state is polled every 5 ms until the server reports it or
    // showTimeout runs out.
    void waitUntilViewable() const
    {
        const Clock::time_point deadline = Clock::now() + showTimeout;
        while (!viewable(id))
        {
            if (Clock::now() > deadline)
                throw HostingError("the X server did not show the editor's window within 5 s");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Editors draw into a window of their own inside the one they are given.
    bool showsEditorWindow() const
    {
        const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, id), nullptr));
        if (!tree)
            return false;
        // The child list lies inside the reply, so tree has to stay alive through the loop. Direct
        // children alone are examined.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (viewable(children[i]))
                return true;
        return false;
    }

    xcb_connection_t* x;
    xcb_window_t id;
};

class OpenEditor
{
public:
    // A zero result from editOpen is taken as refusal. The throw leaves the object unconstructed,
    // so editClose is sent only for an editor that did open.
    OpenEditor(PluginHost& host, xcb_window_t parent) : host_(host)
    {
        // The X window id goes in the pointer argument, as every Linux host passes it.
        void* window = reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
        if (!host.dispatch(vst2::EffectOpcode::editOpen, 0, 0, window))
            throw HostingError("the plug-in refused to open its editor");
    }
    ~OpenEditor() { host_.dispatch(vst2::EffectOpcode::editClose); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

private:
    PluginHost& host_;
};

// One colour channel of a TrueColor pixel, scaled to 8 bits.
class Channel
{
public:
    // Finds the position and the largest value of the channel from its mask: 0xF800 gives a shift
    // of 11 and a maximum of 31. Testing the mask itself keeps a zero mask from looping forever.
    explicit Channel(uint32_t mask) : mask_(mask)
    {
        while (mask && !((mask >> shift_) & 1u))
            ++shift_;
        maximum_ = mask >> shift_;
    }
    uint32_t of(uint32_t pixel) const
    {
        // Scales by the channel's own maximum, rounding down: 31 of 31 becomes 255, and 16 of 31
        // becomes 131. An 8-bit channel passes through unchanged, and an empty mask yields 0
        // instead of a division by zero.
        return maximum_ ? ((pixel & mask_) >> shift_) * 255u / maximum_ : 0u;
    }

private:
    uint32_t mask_;
    uint32_t shift_ = 0;
    uint32_t maximum_ = 0;
};

// The visual supplies the colour masks. The result points into the setup data, which belongs to
// the connection: it must not be freed or used after disconnecting. Null means that no screen
// lists the id.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data;
    return nullptr;
}

// Depth alone does not give the memory layout: pixels of depth 24 are commonly stored in 32 bits.
// The format holds the stored size and the row padding, and it belongs to the connection as well.
const xcb_format_t* findFormat(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data;
    return nullptr;
}

// The window with everything drawn inside it (its children share its depth, so they are in
// the picture), converted from the server's pixel layout to cairo's.
ImageSurface readPixels(const Display& display, xcb_window_t window, const Size& size)
{
    xcb_connection_t* x = display.connection;
    xcb_generic_error_t* error = nullptr;
    // All planes are requested (~0u). The casts to 16 bits lose nothing, because snapshotEditor()
    // has already checked the size against the screen's, itself held in 16 bits.
    const auto image = owned(xcb_get_image_reply(
        x,
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(size.width),
                      static_cast<uint16_t>(size.height), ~0u),
        &error));
    if (!image)
    {
        // A broken connection can give neither a reply nor an error; the code is then reported as
        // 0, and freeing null does nothing.
        const int code = error ? error->error_code : 0;
        std::free(error);
        throw HostingError("cannot read the editor's pixels from the X server (error " +
                           std::to_string(code) + ")");
    }
    const xcb_setup_t* setup = xcb_get_setup(x);
    const xcb_visualtype_t* visual = findVisual(setup, image->visual);
    const xcb_format_t* format = findFormat(setup, image->depth);
    // Other visual classes store palette or grey indices, which the colour masks cannot decode.
    // The three pixel sizes are whole bytes, as the loop below needs.
    if (!visual || !format ||
        (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
         visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR) ||
        (format->bits_per_pixel != 16 && format->bits_per_pixel != 24 &&
         format->bits_per_pixel != 32))
        throw HostingError("the X display's pixel format (depth " + std::to_string(image->depth) +
                           ") is not one this command reads; use a 16, 24 or 32-bit TrueColor "
                           "display such as xvfb-run's");
    const std::size_t bytesPerPixel = format->bits_per_pixel / 8u;
    const std::size_t pad = format->scanline_pad;
    // Rows are padded to a multiple of scanline_pad bits: 5 pixels of 24 bits with a pad of 32
    // take 120 bits, rounded up to 128, or 16 bytes.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(size.width) * format->bits_per_pixel + pad - 1) / pad * pad / 8;
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    // The copy loop has no bounds check of its own and relies on this one.
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < rowBytes * height)
        throw HostingError("the X server sent fewer pixels than the editor's window holds");

    ImageSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height),
                         cairo_surface_destroy);
    // cairo returns an error surface, not null, when it fails, so the status has to be tested
    // before its data is touched.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw HostingError("cannot make a " + sizeText(size) + " picture: out of memory");
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    const bool mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const uint8_t* source = xcb_get_image_data(image.get());
    unsigned char* target = cairo_image_surface_get_data(surface.get());
    // cairo chooses its own row length, so source and target rows advance by different strides.
    const auto targetStride =
        static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    for (std::size_t row = 0; row < height; ++row)
    {
        auto* out = reinterpret_cast<uint32_t*>(target + row * targetStride);
        for (std::size_t column = 0; column < width; ++column)
        {
            const uint8_t* bytes = source + row * rowBytes + column * bytesPerPixel;
            uint32_t pixel = 0;
            for (std::size_t b = 0; b < bytesPerPixel; ++b)
            {
                // For 4-byte pixels, byte 0 is shifted by 24 bits when the server sends the most
                // significant byte first, and by 0 otherwise. The pixel is built as a number, so
                // this machine's own byte order does not matter.
                const std::size_t significance = mostSignificantFirst ? bytesPerPixel - 1 - b : b;
                pixel |= static_cast<uint32_t>(bytes[b]) << (8 * significance);
            }
            // RGB24 is a native-endian 32-bit word with red in bits 16 to 23, green in 8 to 15 and
            // blue in 0 to 7; the top byte is unused.
            out[column] = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
        }
    }
    // cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Idles for the settle time, and on until the editor's own window is on the screen.
void idleFor(PluginHost& host, const Display& display, const TopWindow& window,
             std::chrono::milliseconds settle)
{
    const Clock::time_point start = Clock::now();
    while (true)
    {
        // The editor gets at least one idle call, even with a settle time of zero.
        host.dispatch(vst2::EffectOpcode::editIdle);
        display.drainEvents();
        std::this_thread::sleep_for(frameTime);
        const Clock::duration elapsed = Clock::now() - start;
        // Both conditions are needed: a window that appears early still gets the full settle time
        // to draw. With a settle time of 500 ms, the wait for a late one ends after 5.5 s.
        if (elapsed >= settle && window.showsEditorWindow())
            return;
        if (elapsed >= settle + showTimeout)
            throw HostingError("the editor opened but showed no window of its own in the one "
                               "it was given");
    }
}
} // namespace

ImageSurface snapshotEditor(PluginHost& host, std::chrono::milliseconds settle)
{
    // The order of declaration matters: locals are destroyed in reverse, so the editor closes
    // while its parent window exists, and the window goes while the connection is open.
    const Display display;
    Size size = editorSize(host);
    // Some editors know their size only once open: they get a small window to start in.
    TopWindow window(display, size == Size{} ? Size{1, 1} : size);
    window.waitUntilViewable();
    const OpenEditor editor(host, window.id);
    // Asked again because the size may be known, or differ, once the editor is open. An empty
    // answer keeps the earlier size.
    if (const Size opened = editorSize(host); opened != Size{} && opened != size)
    {
        size = opened;
        window.resize(size);
    }
    if (size == Size{})
        throw HostingError("the plug-in's editor does not say how large it is");
    // X refuses to read an image from a window that extends beyond the screen. The window sits at
    // 0,0, so comparing the sizes is enough.
    if (size.width > display.screen->width_in_pixels ||
        size.height > display.screen->height_in_pixels)
        throw HostingError(
            "the editor (" + sizeText(size) + ") is larger than the X screen (" +
            sizeText({display.screen->width_in_pixels, display.screen->height_in_pixels}) + ")");
    idleFor(host, display, window, settle);
    // The image is complete before the locals are destroyed, so it does not depend on the window
    // or the connection.
    return readPixels(display, window.id, size);
}
