#pragma once
// A test host on its own X connection, as a DAW would have: a top-level window to embed an
// editor in, idle pumping, pixels read back from the server, real input through XTest, and
// PNG snapshots. Needs $DISPLAY (ctest starts each test on its own Xvfb, tests/xvfb-launcher).

#include "tests/platform/gui/Image.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace guitest
{

class XTestHost
{
public:
    // Connects to $DISPLAY; ok() is false with error() saying why (no DISPLAY, no server,
    // no XTest).
    XTestHost();
    ~XTestHost();
    XTestHost(const XTestHost&) = delete;
    XTestHost& operator=(const XTestHost&) = delete;

    bool ok() const { return connection != nullptr && error.empty(); }
    const std::string& errorText() const { return error; }

    // A mapped top-level window at (x, y) of the screen; waits until it is viewable.
    uint32_t createWindow(int x, int y, int width, int height);
    // Hides and shows a window again, as hosts do with an editor they keep open.
    void unmap(uint32_t window);
    void map(uint32_t window);
    // Moves child into newParent at (0, 0), as hosts that embed by reparenting do.
    void reparent(uint32_t child, uint32_t newParent);
    // Destroys a window of this host (and so every window inside it), as a host closing
    // its editor window before it closes the editor does.
    void destroyWindow(uint32_t window);
    static void* asParent(uint32_t window) { return reinterpret_cast<void*>(uintptr_t{window}); }

    // Calls idle count times with a short pause between, so the server's events arrive.
    void pump(const std::function<void()>& idle, int count = 5);
    // Pumps until condition holds or about two seconds pass; answers the condition.
    bool pumpUntil(const std::function<void()>& idle, const std::function<bool()>& condition);

    Image capture(uint32_t window);
    bool writePng(const Image& image, const std::string& path) const;

    std::vector<uint32_t> children(uint32_t window);
    bool isViewable(uint32_t window);
    // The two 32-bit values of the window's _XEMBED_INFO, empty when it has none.
    std::vector<uint32_t> xembedInfo(uint32_t window);
    // A mapped override-redirect top-level window whose name is text, or 0.
    uint32_t findPopup(const std::string& text);
    std::string windowName(uint32_t window);

    // Input through the server. Positions are in the given window's coordinates.
    void moveTo(uint32_t window, int x, int y);
    void press(int button);
    void release(int button);
    void click(uint32_t window, int x, int y, int button = 1);
    void wheel(int steps); // positive: away from the user (button 4)
    void keyDown(uint32_t keysym);
    void keyUp(uint32_t keysym);
    void typeKey(uint32_t keysym);
    void typeText(const std::string& ascii);
    // Remaps the keyboard as a layout switch does: a keycode without symbols gets keysym
    // (0 when the server has no such keycode); unmapKey takes it away again.
    uint8_t mapSpareKey(uint32_t keysym);
    void unmapKey(uint8_t keycode);
    void typeKeycode(uint8_t keycode);
    // The window with the keyboard focus, and giving it to a window (as a host does).
    uint32_t focusedWindow();
    void setFocus(uint32_t window);
    // Key events as a host sends them to a window of the editor (synthetic ones).
    void sendKey(uint32_t window, uint32_t keysym);
    // From now on the key presses that reach window are noted (for keys handed back).
    void listenForKeys(uint32_t window);
    // The windows that got the key presses noted since the last call, in order.
    std::vector<uint32_t> takeKeyPresses();
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    void setKeysyms(uint8_t keycode, uint32_t keysym);
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0);
    uint8_t keycodeOf(uint32_t keysym);

    xcb_connection_t* connection = nullptr;
    _XCBKeySymbols* symbols = nullptr;
    uint32_t root = 0;
    std::vector<uint32_t> windows;
    std::string error;
};

} // namespace guitest
