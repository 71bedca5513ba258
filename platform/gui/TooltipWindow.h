#pragma once
// Private to the kit: a small override-redirect window showing a text of one or more lines at a
// root position. Its name is the text, so tools (and tests) can read it.

#include "platform/gui/XConnection.h"

#include <string>
#include <vector>

namespace VSTGUI
{

class TooltipWindow
{
public:
    TooltipWindow(const std::string& text, int32_t rootX, int32_t rootY);
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    bool isOpen() const { return window != XCB_NONE; }
    // Repaints after an expose.
    void handleEvents();

private:
    void paint();

    XConnection* x;
    xcb_window_t window = XCB_NONE;
    cairo_surface_t* surface = nullptr;
    std::string text;
    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
};

} // namespace VSTGUI
