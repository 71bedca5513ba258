/*
 * Shows a tooltip as its own X window, sized to its text and painted with cairo. The constructor
 * does all the setup: it makes the text drawable, splits it into lines, measures them, then
 * creates, maps and paints the window. After that handleEvents only repaints on exposure, and the
 * destructor undoes the setup in reverse. Measuring and painting share selectTooltipFont, so the
 * window size fits what is drawn.
 */
#include "platform/gui/TooltipWindow.h"

#include "platform/gui/CFont.h"
#include "platform/gui/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI
{
namespace
{

constexpr int fontSize = 11;
constexpr int padding = 4;

void selectTooltipFont(cairo_t* cairo)
{
    const std::string family = CFont::standard(fontSize).getFamily();
    cairo_select_font_face(cairo, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, fontSize);
}

} // namespace

TooltipWindow::TooltipWindow(const std::string& tip, int32_t rootX, int32_t rootY)
    : x(XConnection::acquire())
{
    std::string storage;
    // cairo stops drawing on a context once it is given invalid UTF-8, so the text is cleaned
    // before it is measured or shown. The result is copied into the member, since it may point
    // into the local storage.
    text = drawableUtf8(tip.c_str(), storage);
    // A tooltip may hold several lines; each is drawn under the one before.
    for (std::size_t start = 0;;)
    {
        const std::size_t end = text.find('\n', start);
        // For the last line end is npos, and substr cuts the oversized count at the end of the
        // text. An empty tip still gives one empty line.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Without a connection the window stays XCB_NONE, so isOpen() is false and the destructor has
    // nothing to release.
    if (x == nullptr)
        return;
    // Measure on a scratch surface; the window is sized to the text.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    selectTooltipFont(measure);
    double widest = 0.0;
    for (const std::string& line : lines)
    {
        cairo_text_extents_t extents;
        cairo_text_extents(measure, line.c_str(), &extents);
        widest = std::max(widest, extents.x_advance);
    }
    cairo_font_extents_t fontExtents;
    cairo_font_extents(measure, &fontExtents);
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    // A widest line of 80.3 pixels rounds up to 81 and gives a width of 89 with the padding on
    // both sides.
    width = static_cast<int>(std::ceil(widest)) + 2 * padding;
    height = static_cast<int>(std::ceil(fontExtents.height * static_cast<double>(lines.size()))) +
             2 * padding;

    xcb_connection_t* c = x->get();
    xcb_screen_t* screen = x->screen();
    window = xcb_generate_id(c);
    // The values must stand in the order of the mask bits: background, border, override-redirect,
    // events. The 1 for override-redirect keeps the window manager from placing or framing the
    // window.
    const uint32_t values[] = {screen->white_pixel, screen->black_pixel, 1,
                               XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(
        c, screen->root_depth, window, screen->root, static_cast<int16_t>(rootX),
        static_cast<int16_t>(rootY), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 1,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
        values);
    const auto length = static_cast<uint32_t>(text.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        length, text.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x->atom("_NET_WM_NAME"),
                        x->atom("UTF8_STRING"), 8, length, text.data());
    const xcb_atom_t type = x->atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x->atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    x->addWindow(window);
    surface = x->createSurface(window, width, height);
    xcb_map_window(c, window);
    paint();
}

TooltipWindow::~TooltipWindow()
{
    if (x == nullptr)
        return;
    if (window != XCB_NONE)
    {
        // The surface is finished while its window still exists, because cairo may still have
        // drawing to send to it. The connection is released last, as the steps before use it.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        x->removeWindow(window);
        xcb_destroy_window(x->get(), window);
        xcb_flush(x->get());
    }
    XConnection::release(x);
}

void TooltipWindow::handleEvents()
{
    if (!isOpen() || x->broken())
        return;
    bool exposed = false;
    // The mask drops the top bit, which marks events sent by another client. Several exposures in
    // one batch lead to a single repaint.
    for (const XEvent& event : x->takeEvents(window))
        exposed = exposed || (event->response_type & 0x7f) == XCB_EXPOSE;
    if (exposed)
        paint();
}

void TooltipWindow::paint()
{
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1.0, 1.0, 0.88);
    cairo_paint(cairo);
    selectTooltipFont(cairo);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cairo, &fontExtents);
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    // cairo places text by its baseline, so the first line starts one ascent below the top
    // padding.
    double baseline = padding + std::round(fontExtents.ascent);
    for (const std::string& line : lines)
    {
        cairo_move_to(cairo, padding, baseline);
        cairo_show_text(cairo, line.c_str());
        baseline += std::round(fontExtents.height);
    }
    cairo_destroy(cairo);
    // Drawing held back by cairo has to reach the connection before the connection itself is
    // flushed.
    cairo_surface_flush(surface);
    xcb_flush(x->get());
}

} // namespace VSTGUI
