#pragma once
// Private to the kit: a button face that is a real child window of a frame's window, painted
// in the product's dark look and clicked by the user. A click (press and release inside the
// enabled window) sends the frame the command notification (identifier, code 0, the window id
// as lParam), which the frame passes down its view tree. The pointer's moves over it reach the
// frame as hovering, so the frame's tooltip support shows the tooltip of the view under it.
// Free of xcb and cairo types, so controls outside the kit can hold one.
// Thread: the user-interface thread.

#include "platform/gui/CRect.h"

#include <cstdint>
#include <memory>
#include <string>

struct _cairo_surface;

namespace VSTGUI
{

class CFrame;
class XConnection;

class NativeButtonWindow
{
public:
    enum class Style
    {
        push,
        checkBox,
        radioButton,
    };

    // Creates the window at rect (frame coordinates) inside the frame's window, maps it unless
    // the frame has a modal view, and registers it with the frame; isOpen() is false when the
    // frame has no window.
    NativeButtonWindow(CFrame& frame, const CRect& rect, const char* caption, Style style,
                       uint16_t identifier);
    ~NativeButtonWindow();
    NativeButtonWindow(const NativeButtonWindow&) = delete;
    NativeButtonWindow& operator=(const NativeButtonWindow&) = delete;

    bool isOpen() const { return window != 0; }
    // The X window id, 0 when not open.
    uint32_t id() const { return window; }

    // Push style: drawn pushed in while set.
    void setState(bool pushed);
    // Check box and radio button styles: the mark.
    void setCheck(bool checked);
    bool isPushed() const { return pushed; }
    bool isChecked() const { return checked; }
    // height > 0: the cell height (ascent + descent) in pixels, < 0: the em size; width > 0:
    // the average character width, 0 the face's own.
    void setFont(const char* face, int32_t height, int32_t width);
    // A disabled button is greyed and ignores clicks.
    void enable(bool state);
    bool isEnabled() const { return enabled; }
    // The window is on the screen while shown and not covered.
    void show();
    void hide();
    // For the frame: a modal view covers the window (or no longer does).
    void setCovered(bool covered);
    void move(const CRect& rect);
    // Paints the face again now.
    void repaint();

    // For the frame: handles this window's pending events at the frame's idle.
    void handleEvents();
    // For the frame: its window is about to go; the button lets go of its window and frame.
    void frameClosing();

private:
    void paint();
    // Maps or unmaps the window as shown and covered say.
    void applyVisibility();
    // A left click ends inside: the frame gets the command (this may be gone afterwards).
    void sendClick();
    void destroyWindow();
    CPoint toFrame(int32_t x, int32_t y) const;

    CFrame* frame;
    XConnection* x = nullptr;
    uint32_t window = 0;
    _cairo_surface* surface = nullptr;
    CRect rect;
    std::string caption;
    Style style;
    uint16_t identifier;
    std::string fontFamily;
    double fontSize = 10.0;
    double fontWidthScale = 1.0;
    bool pushed = false;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    bool covered = false;
    bool hovered = false;
    // The left button went down inside and is still held.
    bool held = false;
    // Cleared when the button is destroyed while it sends a click to the frame.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace VSTGUI
