/*
 * Turns drawing calls in view coordinates into cairo calls in frame coordinates. A shape is moved
 * by the current offset, built as a path, then filled and stroked with the colours, line width and
 * dash in force at that moment; the colour and line setters only store them. The clip is kept in
 * frame coordinates, so a later setOffset leaves it where it is. The cairo context is borrowed:
 * its creator must keep it alive while this object draws, and destroy it afterwards.
 */
#include "platform/gui/CDrawContext.h"

#include "platform/gui/Utf8Text.h"

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <string>

namespace VSTGUI
{
namespace
{

double channel(uint8_t value)
{
    return value / 255.0;
}

} // namespace

CDrawContext::CDrawContext(_cairo* cairoContext, const CRect& paintArea)
    : cairo(cairoContext), area(paintArea), clip(paintArea)
{
    applyClip();
}

void CDrawContext::applyClip()
{
    // cairo_clip can only shrink the clip by intersecting, so without the reset a wider clip could
    // not be restored.
    cairo_reset_clip(cairo);
    cairo_rectangle(cairo, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cairo);
}

CRect CDrawContext::toFrame(const CRect& rect) const
{
    CRect result = rect;
    return result.offset(offset.x, offset.y);
}

void CDrawContext::setOffset(const CPoint& origin)
{
    offset = origin;
}

void CDrawContext::setClipRect(const CRect& rect)
{
    // With offset (10, 20), a rectangle from (0, 0) to (50, 50) becomes (10, 20) to (60, 70), and
    // is then cut to the paint area.
    clip = toFrame(rect);
    clip.bound(area);
    applyClip();
}

CRect CDrawContext::getClipRect() const
{
    CRect result = clip;
    return result.offset(-offset.x, -offset.y);
}

void CDrawContext::resetClipRect()
{
    clip = area;
    applyClip();
}

void CDrawContext::setSourceColor(const CColor& color)
{
    cairo_set_source_rgba(cairo, channel(color.red), channel(color.green), channel(color.blue),
                          channel(color.alpha) * static_cast<double>(globalAlpha));
}

void CDrawContext::applyLine()
{
    cairo_set_line_width(cairo, lineWidth);
    if (lineStyle == kLineOnOffDash)
    {
        // A single dash entry serves for both the on and the off length: width 3 draws 3 pixels
        // and skips 3.
        const double dash = lineWidth;
        cairo_set_dash(cairo, &dash, 1, 0);
    }
    else
    {
        cairo_set_dash(cairo, nullptr, 0, 0);
    }
}

void CDrawContext::strokeAndFill(CDrawStyle style)
{
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        setSourceColor(fillColor);
        // Filling normally consumes the path; the stroke below still needs it.
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cairo);
        else
            cairo_fill(cairo);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        setSourceColor(frameColor);
        applyLine();
        cairo_stroke(cairo);
    }
}

void CDrawContext::moveTo(const CPoint& point)
{
    penPosition = point;
}

void CDrawContext::lineTo(const CPoint& point)
{
    drawLine(penPosition, point);
    penPosition = point;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    // Odd widths are centred on pixel centres so a one-pixel line covers whole pixels.
    const double half = (lineWidth % 2) != 0 ? 0.5 : 0.0;
    cairo_move_to(cairo, from.x + offset.x + half, from.y + offset.y + half);
    cairo_line_to(cairo, to.x + offset.x + half, to.y + offset.y + half);
    setSourceColor(frameColor);
    applyLine();
    cairo_stroke(cairo);
}

void CDrawContext::drawPolygon(const CPoint* points, int32_t count, CDrawStyle style)
{
    if (points == nullptr || count < 2)
        return;
    const double half = (lineWidth % 2) != 0 ? 0.5 : 0.0;
    cairo_move_to(cairo, points[0].x + offset.x + half, points[0].y + offset.y + half);
    for (int32_t i = 1; i < count; ++i)
        cairo_line_to(cairo, points[i].x + offset.x + half, points[i].y + offset.y + half);
    // A stroked polygon stays an open line unless the caller repeats the first point; the filled
    // styles close it, outline included.
    if (style != kDrawStroked)
        cairo_close_path(cairo);
    strokeAndFill(style);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    const CRect r = toFrame(rect);
    if (style == kDrawFilled || style == kDrawFilledAndStroked)
    {
        cairo_rectangle(cairo, r.left, r.top, r.width(), r.height());
        setSourceColor(fillColor);
        cairo_fill(cairo);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked)
    {
        // The outline's pixels lie inside the rectangle.
        const double inset = lineWidth / 2.0;
        // A rectangle 10 pixels wide at 0 with line width 1 gets a path from 0.5 to 9.5, whose
        // stroke covers 0 to 10.
        cairo_rectangle(cairo, r.left + inset, r.top + inset, r.width() - lineWidth,
                        r.height() - lineWidth);
        setSourceColor(frameColor);
        applyLine();
        cairo_stroke(cairo);
    }
}

void CDrawContext::fillRect(const CRect& rect)
{
    drawRect(rect, kDrawFilled);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    drawArc(rect, 0.0f, 360.0f, style);
}

// Builds an arc of the unit circle under a scale by the two radii. The sweep runs
// counter-clockwise from the start angle: 0 to 90 is the upper right quarter, while 90 to 0 covers
// the other three quarters.
void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    const CRect r = toFrame(rect);
    const double inset = style == kDrawFilled ? 0.0 : lineWidth / 2.0;
    const double radiusX = r.width() / 2.0 - inset;
    const double radiusY = r.height() / 2.0 - inset;
    // Too small for its outline, or empty: nothing is drawn, and cairo_scale is spared a zero
    // factor, which would put the context into an error state.
    if (radiusX <= 0.0 || radiusY <= 0.0)
        return;
    const double centreX = r.left + r.width() / 2.0;
    const double centreY = r.top + r.height() / 2.0;
    const bool whole = std::fabs(endAngle - startAngle) >= 360.0f;
    constexpr double radians = std::numbers::pi / 180.0;

    cairo_save(cairo);
    cairo_translate(cairo, centreX, centreY);
    cairo_scale(cairo, radiusX, radiusY);
    // Starting at the centre makes a filled partial arc a pie slice; a whole ellipse skips it, or
    // its outline would gain a spoke.
    if (!whole && style != kDrawStroked)
        cairo_move_to(cairo, 0.0, 0.0);
    // Screen y grows downwards: counter-clockwise angles run negative in cairo.
    cairo_arc_negative(cairo, 0.0, 0.0, 1.0, -static_cast<double>(startAngle) * radians,
                       -static_cast<double>(endAngle) * radians);
    if (whole || style != kDrawStroked)
        cairo_close_path(cairo);
    // The path survives the restore, the scale does not: stroking under the scale would stretch
    // the pen by the two radii.
    cairo_restore(cairo);
    strokeAndFill(style);
}

namespace
{

void selectFont(cairo_t* cairo, const CFont& font)
{
    const std::string family = font.getFamily();
    cairo_select_font_face(
        cairo, family.c_str(),
        (font.getStyle() & kItalicFace) != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        (font.getStyle() & kBoldFace) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, font.getSize());
}

} // namespace

void CDrawContext::drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align)
{
    if (utf8 == nullptr || *utf8 == '\0')
        return;
    std::string storage;
    const char* text = drawableUtf8(utf8, storage);
    const CRect r = toFrame(rect);
    cairo_save(cairo);
    cairo_rectangle(cairo, r.left, r.top, r.width(), r.height());
    cairo_clip(cairo);
    selectFont(cairo, font);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cairo, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cairo, text, &textExtents);
    double x = r.left;
    if (align == kCenterText)
        x = r.left + (r.width() - textExtents.x_advance) / 2.0;
    else if (align == kRightText)
        x = r.right - textExtents.x_advance;
    // Baseline of the centred line: height 20, ascent 10 and descent 4 leave 6 spare pixels, so it
    // lies 3 + 10 = 13 below the top.
    const double y = r.top + (r.height() - (fontExtents.ascent + fontExtents.descent)) / 2.0 +
                     fontExtents.ascent;
    cairo_move_to(cairo, std::round(x), std::round(y));
    setSourceColor(fontColor);
    cairo_show_text(cairo, text);
    cairo_restore(cairo);
}

// Measures the same advance that drawString aligns by, rounded to the nearest pixel.
int32_t CDrawContext::getStringWidth(const char* utf8)
{
    if (utf8 == nullptr || *utf8 == '\0')
        return 0;
    std::string storage;
    cairo_save(cairo);
    selectFont(cairo, font);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, drawableUtf8(utf8, storage), &extents);
    cairo_restore(cairo);
    return static_cast<int32_t>(std::lround(extents.x_advance));
}

} // namespace VSTGUI
