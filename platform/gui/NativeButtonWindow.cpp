/*
 * Shows a push button, or a round or square mark with a caption, as an X child window of the
 * frame's window. Setters change the state and repaint at once, while handleEvents gathers a batch
 * of events into at most one paint and a number of clicks, sent to the frame as commands
 * afterwards. A command may delete the button, so the shared alive flag is checked after each one.
 * Visibility combines two independent conditions, shown and covered. The frame and the button know
 * each other: the destructor deregisters the button, and frameClosing cuts the link from the other
 * side.
 */
#include "platform/gui/NativeButtonWindow.h"

#include "platform/gui/CFont.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CMouseObserver.h"
#include "platform/gui/Utf8Text.h"
#include "platform/gui/XConnection.h"

#include <cairo-xcb.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI
{
namespace
{

constexpr uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                               XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
constexpr double cornerRadius = 3.0;
constexpr double markSize = 13.0;
constexpr double markGap = 5.0;
constexpr double defaultCellHeight = 12.0;
// Cairo's fixed-point coordinates fail (and leak) far beyond this; no caption is taller.
constexpr double largestFontSize = 16384.0;

struct Colour
{
    double r;
    double g;
    double b;
};

// Splits 0xRRGGBB into fractions: 0xffaa40 gives 1.0, 170 / 255 and 64 / 255.
constexpr Colour rgb(int hex)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// The artwork's dark scheme with its one amber accent.
constexpr Colour surround = rgb(0x23262b);
constexpr Colour faceColour = rgb(0x30353c);
constexpr Colour faceHover = rgb(0x3b4149);
constexpr Colour faceDisabled = rgb(0x26292e);
constexpr Colour edge = rgb(0x0b0c0e);
constexpr Colour highlight = rgb(0x4a5058);
constexpr Colour well = rgb(0x0c0d0f);
constexpr Colour markEdge = rgb(0x7d8591);
constexpr Colour accent = rgb(0xffaa40);
constexpr Colour accentHover = rgb(0xffbd66);
constexpr Colour accentDim = rgb(0x8a5a22);
constexpr Colour textColour = rgb(0xeef0f3);
constexpr Colour textOnAccent = rgb(0x131518);
constexpr Colour textDisabled = rgb(0x5b626b);

void setColour(cairo_t* cairo, const Colour& colour)
{
    cairo_set_source_rgb(cairo, colour.r, colour.g, colour.b);
}

// Cairo's y axis points down, so growing angles run clockwise: the arcs go from the top right
// corner round to the top left, and cairo joins them with straight edges. The new sub-path keeps a
// line from an earlier current point out of the shape.
void roundedRect(cairo_t* cairo, double left, double top, double width, double height,
                 double radius)
{
    const double right = left + width;
    const double bottom = top + height;
    constexpr double quarter = std::numbers::pi / 2.0;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, right - radius, top + radius, radius, -quarter, 0.0);
    cairo_arc(cairo, right - radius, bottom - radius, radius, 0.0, quarter);
    cairo_arc(cairo, left + radius, bottom - radius, radius, quarter, 2.0 * quarter);
    cairo_arc(cairo, left + radius, top + radius, radius, 2.0 * quarter, 3.0 * quarter);
    cairo_close_path(cairo);
}

// What a face needs to know to paint itself.
struct FaceState
{
    double width;
    double height;
    bool lit; // pushed in, checked, or held down
    bool hovered;
    bool enabled;
};

void paintPushFace(cairo_t* cairo, const FaceState& state)
{
    setColour(cairo, surround);
    cairo_paint(cairo);
    // Disabled is tested first, so a disabled button ignores hovering but still shows whether it
    // is lit.
    const Colour& fill = !state.enabled  ? (state.lit ? accentDim : faceDisabled)
                         : state.lit     ? (state.hovered ? accentHover : accent)
                         : state.hovered ? faceHover
                                         : faceColour;
    // A line one unit wide covers whole pixels only when centred on a half coordinate; on whole
    // ones it would blur over two. The fill keeps the path so the edge can follow the same
    // outline.
    roundedRect(cairo, 0.5, 0.5, state.width - 1.0, state.height - 1.0, cornerRadius);
    setColour(cairo, fill);
    cairo_fill_preserve(cairo);
    cairo_set_line_width(cairo, 1.0);
    setColour(cairo, edge);
    cairo_stroke(cairo);
    if (!state.lit && state.enabled)
    {
        // A faint top light, as on the artwork's panels.
        cairo_move_to(cairo, cornerRadius + 0.5, 1.5);
        cairo_line_to(cairo, state.width - cornerRadius - 0.5, 1.5);
        setColour(cairo, highlight);
        cairo_stroke(cairo);
    }
}

void paintMark(cairo_t* cairo, const FaceState& state, bool round)
{
    setColour(cairo, surround);
    cairo_paint(cairo);
    // The half offset keeps the outline sharp here too. At a height of 20 the mark starts at
    // floor(3.5) + 0.5 = 3.5, and its outline is 12 wide.
    const double top = std::floor((state.height - markSize) / 2.0) + 0.5;
    const double left = 1.5;
    const double inner = markSize - 1.0;
    if (round)
    {
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, left + inner / 2.0, top + inner / 2.0, inner / 2.0, 0.0,
                  2.0 * std::numbers::pi);
    }
    else
    {
        roundedRect(cairo, left, top, inner, inner, cornerRadius);
    }
    setColour(cairo, well);
    cairo_fill_preserve(cairo);
    cairo_set_line_width(cairo, 1.0);
    setColour(cairo, !state.enabled ? textDisabled : state.hovered ? accent : markEdge);
    cairo_stroke(cairo);
    if (!state.lit)
        return;
    setColour(cairo, state.enabled ? accent : accentDim);
    if (round)
    {
        cairo_new_sub_path(cairo);
        cairo_arc(cairo, left + inner / 2.0, top + inner / 2.0, 3.5, 0.0, 2.0 * std::numbers::pi);
        cairo_fill(cairo);
        return;
    }
    // The lit square leaves a gap of 2 inside the outline, and the tick is stroked over it last.
    roundedRect(cairo, left + 2.0, top + 2.0, inner - 4.0, inner - 4.0, 2.0);
    cairo_fill(cairo);
    cairo_set_line_width(cairo, 1.8);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // With the top at 3.5, the tick runs from (4.5, 9.5) down to (7, 12) and up to (10.5, 6.5).
    cairo_move_to(cairo, left + 3.0, top + inner / 2.0);
    cairo_line_to(cairo, left + inner / 2.0 - 0.5, top + inner - 3.5);
    cairo_line_to(cairo, left + inner - 3.0, top + 3.0);
    setColour(cairo, textOnAccent);
    cairo_stroke(cairo);
}

} // namespace

NativeButtonWindow::NativeButtonWindow(CFrame& owner, const CRect& area, const char* text,
                                       Style buttonStyle, uint16_t commandIdentifier)
    : frame(&owner), rect(area), caption(text != nullptr ? text : ""), style(buttonStyle),
      identifier(commandIdentifier)
{
    // The font comes before the early returns, so the button has a valid family and size even when
    // it gets no window.
    setFont(nullptr, static_cast<int32_t>(defaultCellHeight), 0);
    void* parentWindow = owner.getSystemWindow();
    if (parentWindow == nullptr)
        return;
    x = XConnection::acquire();
    if (x == nullptr)
        return;
    xcb_connection_t* c = x->get();
    window = xcb_generate_id(c);
    const uint32_t values[] = {x->screen()->black_pixel, eventMask};
    // X refuses a window of zero size, so an empty rectangle still gets one pixel.
    const auto width = static_cast<uint16_t>(std::max<CCoord>(rect.width(), 1));
    const auto height = static_cast<uint16_t>(std::max<CCoord>(rect.height(), 1));
    xcb_create_window(c, x->screen()->root_depth, window,
                      static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parentWindow)),
                      static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top), width,
                      height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen()->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    x->addWindow(window);
    surface = x->createSurface(window, width, height);
    owner.addNativeChild(this);
    // A button created while a modal view is open must stay unmapped until the view is gone,
    // because a child window would lie on top of it.
    covered = owner.getModalView() != nullptr;
    applyVisibility();
}

NativeButtonWindow::~NativeButtonWindow()
{
    *alive = false;
    // After frameClosing the pointer is null, so a button that outlives its frame does not call
    // into it.
    if (frame != nullptr)
        frame->removeNativeChild(this);
    destroyWindow();
}

void NativeButtonWindow::frameClosing()
{
    destroyWindow();
    frame = nullptr;
}

// Can run twice, from frameClosing and then from the destructor: the cleared connection ends the
// second call. The surface has to be finished before its window is destroyed, and the connection
// is released last.
void NativeButtonWindow::destroyWindow()
{
    if (x == nullptr)
        return;
    if (window != 0)
    {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
        x->removeWindow(window);
        xcb_destroy_window(x->get(), window);
        xcb_flush(x->get());
        window = 0;
    }
    XConnection::release(x);
    x = nullptr;
}

void NativeButtonWindow::setState(bool state)
{
    // Kept apart from the held flag, so the release of the mouse does not undo a state set by the
    // program.
    pushed = state;
    repaint();
}

void NativeButtonWindow::setCheck(bool state)
{
    checked = state;
    repaint();
}

void NativeButtonWindow::setFont(const char* face, int32_t height, int32_t width)
{
    // Goes through CFont to settle the family name; the size of 12 plays no part, since only the
    // family is read.
    fontFamily = CFont(face != nullptr ? face : "", 12).getFamily();
    // Measuring needs a cairo context but no window, so a one-pixel image serves and the font can
    // be set before the window exists.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    // Hinted metrics are whole pixels: at the unit size they would make the cell 2 em.
    cairo_font_options_t* exact = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(exact, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(measure, exact);
    cairo_font_options_destroy(exact);
    cairo_select_font_face(measure, fontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    // At size 1 the extents are ratios to the em. If the cell measures 1.2, a height of 12 gives a
    // font size of 10, while a height of -12 gives 12 directly.
    cairo_set_font_size(measure, 1.0);
    cairo_font_extents_t unit;
    cairo_font_extents(measure, &unit);
    // As a Windows font height: a positive one is the character cell (ascent + descent), a
    // negative one the em.
    const double cell = unit.ascent + unit.descent;
    if (height > 0 && cell > 0.0)
        fontSize = height / cell;
    else if (height < 0)
        fontSize = -static_cast<double>(height); // INT32_MIN has no int32 negation
    else
        fontSize = defaultCellHeight / (cell > 0.0 ? cell : 1.0);
    fontSize = std::min(fontSize, largestFontSize);
    fontWidthScale = 1.0;
    if (width > 0)
    {
        cairo_set_font_size(measure, fontSize);
        cairo_text_extents_t average;
        cairo_text_extents(measure, "x", &average);
        // A requested width of 8 with an "x" 10 wide gives a scale of 0.8. The upper bound keeps
        // the horizontal size, fontSize times this scale, within the same limit as the height.
        if (average.x_advance > 0.0)
            fontWidthScale = std::min(width / average.x_advance, largestFontSize / fontSize);
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    repaint();
}

void NativeButtonWindow::enable(bool state)
{
    enabled = state;
    // Dropping the press means that its release makes no click, even if the button is enabled
    // again before it.
    if (!enabled)
        held = false;
    repaint();
}

void NativeButtonWindow::show()
{
    shown = true;
    applyVisibility();
}

void NativeButtonWindow::hide()
{
    shown = false;
    applyVisibility();
}

void NativeButtonWindow::setCovered(bool isCovered)
{
    covered = isCovered;
    applyVisibility();
}

void NativeButtonWindow::applyVisibility()
{
    if (!isOpen())
        return;
    // Both conditions must hold, so a button hidden while a modal view covers it stays hidden when
    // the view closes.
    if (shown && !covered)
    {
        xcb_map_window(x->get(), window);
    }
    else
    {
        // A press held when the window goes makes no click when it comes back.
        held = false;
        hovered = false;
        xcb_unmap_window(x->get(), window);
    }
    xcb_flush(x->get());
}

void NativeButtonWindow::move(const CRect& area)
{
    // Stored even without a window, since hit tests, painting and coordinate conversion all read
    // it.
    rect = area;
    if (!isOpen())
        return;
    const auto width = static_cast<uint32_t>(std::max<CCoord>(rect.width(), 1));
    const auto height = static_cast<uint32_t>(std::max<CCoord>(rect.height(), 1));
    const uint32_t values[] = {static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                               width, height};
    xcb_configure_window(x->get(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // Cairo must be told the new size before the repaint, or it would go on drawing within the old
    // one.
    cairo_xcb_surface_set_size(surface, static_cast<int>(width), static_cast<int>(height));
    repaint();
}

void NativeButtonWindow::repaint()
{
    if (isOpen())
        paint();
}

CPoint NativeButtonWindow::toFrame(int32_t windowX, int32_t windowY) const
{
    // Window coordinates start at the button's corner: with the button at (40, 10), an event at
    // (5, 3) is (45, 13) in the frame.
    return CPoint(rect.left + windowX, rect.top + windowY);
}

void NativeButtonWindow::handleEvents()
{
    if (!isOpen() || x->broken())
        return;
    bool dirty = false;
    int clicks = 0;
    for (const XEvent& event : x->takeEvents(window))
    {
        switch (event->response_type & 0x7f)
        {
        case XCB_EXPOSE:
            // The face is repainted whole, so the exposed area is not needed and several exposures
            // cost one paint.
            dirty = true;
            break;
        case XCB_BUTTON_PRESS:
        {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event.get());
            // A press ends the hover of the frame's tooltip, as a press in the frame does.
            if (frame != nullptr && frame->getMouseObserver() != nullptr)
                frame->getMouseObserver()->onMouseDown(frame,
                                                       toFrame(press->event_x, press->event_y));
            if (press->detail == 1 && enabled)
            {
                held = true;
                dirty = true;
            }
            break;
        }
        case XCB_BUTTON_RELEASE:
        {
            const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event.get());
            // A release counts only after a press that was accepted here; any other button leaves
            // the held one alone.
            if (release->detail != 1 || !held)
                break;
            held = false;
            dirty = true;
            // X keeps sending pointer events to the pressed window until the release, even from
            // outside it, so the position may be negative or past the edge. Dragging off the
            // button cancels the click.
            const bool inside = release->event_x >= 0 && release->event_y >= 0 &&
                                release->event_x < rect.width() && release->event_y < rect.height();
            if (inside && enabled)
                ++clicks;
            break;
        }
        case XCB_MOTION_NOTIFY:
        {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event.get());
            // This window hides the frame's own from the pointer, so movements are passed on for
            // the frame to follow. They carry no buttons, so the frame does not take them for a
            // drag.
            if (frame != nullptr)
                frame->handleMouseMoved(toFrame(motion->event_x, motion->event_y), 0);
            break;
        }
        case XCB_ENTER_NOTIFY:
        {
            const auto* enter = reinterpret_cast<const xcb_enter_notify_event_t*>(event.get());
            hovered = true;
            dirty = true;
            if (frame != nullptr)
                frame->handleMouseMoved(toFrame(enter->event_x, enter->event_y), 0);
            break;
        }
        case XCB_LEAVE_NOTIFY:
            hovered = false;
            dirty = true;
            break;
        default:
            break;
        }
    }
    if (dirty)
        paint();
    // Clicks wait until the event loop and the painting are done, since both use members that a
    // command may destroy. Press, release, press, release in one batch gives two commands after
    // one paint.
    for (int i = 0; i < clicks; ++i)
    {
        // This local copy keeps the flag readable after the button is deleted; the destructor sets
        // it to false.
        const std::shared_ptr<bool> stillAlive = alive;
        sendClick();
        if (!*stillAlive)
            return;
    }
}

void NativeButtonWindow::sendClick()
{
    // If an earlier click closed the frame but left the button alive, the pointer is null and the
    // remaining clicks go nowhere.
    if (frame != nullptr)
        frame->sendCommand(identifier, 0, static_cast<intptr_t>(window));
}

void NativeButtonWindow::paint()
{
    const int width = static_cast<int>(std::max<CCoord>(rect.width(), 1));
    const int height = static_cast<int>(std::max<CCoord>(rect.height(), 1));
    // The face is built offscreen and copied in one step, so the window does not show half-painted
    // states.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(picture);
    const bool mark = style != Style::push;
    const FaceState state{static_cast<double>(width), static_cast<double>(height),
                          mark ? checked : (pushed || held), hovered || held, enabled};
    if (mark)
        paintMark(cairo, state, style == Style::radioButton);
    else
        paintPushFace(cairo, state);

    std::string storage;
    // The storage string is declared outside the call because the returned text may point into it,
    // so it must live until the text is shown.
    const char* drawable = drawableUtf8(caption.c_str(), storage);
    cairo_select_font_face(cairo, fontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t matrix;
    // Separate horizontal and vertical sizes need a font matrix, as a plain font size would scale
    // both alike.
    cairo_matrix_init_scale(&matrix, fontSize * fontWidthScale, fontSize);
    cairo_set_font_matrix(cairo, &matrix);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, drawable, &extents);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cairo, &fontExtents);
    const double left = mark ? markSize + markGap : 0.0;
    const double room = width - left;
    const double textX = mark ? left : left + std::round((room - extents.x_advance) / 2.0);
    // Centres the cell from ascent to descent: with height 20, ascent 11 and descent 3 the
    // baseline is 14, leaving 3 free above and below. Rounding keeps it on a whole pixel.
    const double baseline = std::round((height + fontExtents.ascent - fontExtents.descent) / 2.0);
    cairo_rectangle(cairo, left, 0, room, height);
    // A caption that is too long is cut at the edge and cannot run over the mark. The extents are
    // measured first because the text position depends on them.
    cairo_clip(cairo);
    setColour(cairo, !enabled ? textDisabled : (!mark && state.lit) ? textOnAccent : textColour);
    cairo_move_to(cairo, textX, baseline);
    cairo_show_text(cairo, drawable);
    cairo_destroy(cairo);
    cairo_surface_flush(picture);

    cairo_t* screen = cairo_create(surface);
    cairo_set_operator(screen, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(screen, picture, 0, 0);
    cairo_paint(screen);
    cairo_destroy(screen);
    cairo_surface_flush(surface);
    // The picture is released only after the copy to the window that reads from it.
    cairo_surface_destroy(picture);
    xcb_flush(x->get());
}

} // namespace VSTGUI
