/*
 * Builds shapes, text and a response curve on the cairo context the caller passes in, keeping no
 * state between calls. The colour helpers set the context's source and the shape helpers append to
 * its path; the caller then fills, strokes or clips. drawWell and drawPanel combine them into
 * finished pieces, painted from back to front. Source, line width and font stay changed on the
 * context afterwards, except inside the save and restore pairs that confine a clip.
 */
#include "tools/artwork/Drawing.h"

#include "dsp/HarmonicNotchBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace artwork
{

void setColour(cairo_t* cr, Colour colour)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// `top` and `bottom` are positions in the drawing, not relative to the shape filled. Beyond them
// the end colours continue, which is cairo's default for gradients.
void setVerticalGradient(cairo_t* cr, double top, double bottom, Colour from, Colour to)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(gradient, 0, from.r, from.g, from.b, from.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, to.r, to.g, to.b, to.a);
    cairo_set_source(cr, gradient);
    // The context holds its own reference to the pattern, so this one can be dropped at once.
    cairo_pattern_destroy(gradient);
}

// Adds the outline to the current path without painting it. The arcs run clockwise from the top
// right corner, and cairo_arc itself draws the straight sides between them. `r` must not exceed
// half the shorter side, or the corners overlap.
void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double r)
{
    const double half = std::numbers::pi / 2;
    // Keeps cairo from joining an earlier current point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -half, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, half);
    cairo_arc(cr, x + r, y + height - r, r, half, 2 * half);
    cairo_arc(cr, x + r, y + r, r, 2 * half, 3 * half);
    cairo_close_path(cr);
}

static void selectFont(cairo_t* cr, const Font& font)
{
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

double textWidth(cairo_t* cr, const Font& font, std::string_view text)
{
    selectFont(cr, font);
    // Cairo needs a terminating zero, which a string_view does not promise.
    const std::string whole(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, whole.c_str(), &extents);
    // Tracking goes between letters, not after the last one.
    const double gaps = text.empty() ? 0.0 : static_cast<double>(text.size() - 1);
    // The advance, unlike the ink width, includes spaces. Five letters with a tracking of 2.2 gain
    // 4 * 2.2 = 8.8 pixels.
    return extents.x_advance + gaps * font.tracking;
}

void drawText(cairo_t* cr, const Font& font, std::string_view text, double x, double baseline,
              Align align, Colour colour)
{
    // This call also selects the font that the drawing below uses, so it is needed even for
    // left-aligned text.
    const double width = textWidth(cr, font, text);
    if (align == Align::centre)
        x -= width / 2;
    else if (align == Align::right)
        x -= width;
    setColour(cr, colour);
    if (font.tracking == 0)
    {
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, std::string(text).c_str());
        return;
    }
    // Letter by letter for the spaced capitals of headings; the texts are plain ASCII.
    for (char letter : text)
    {
        const char glyph[2] = {letter, 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, glyph);
        x += extents.x_advance + font.tracking;
    }
}

// Paints shrinking layers over each other. The light one ends 1.5 pixels below the outer box and
// the dark one 0.5, which leaves a one-pixel lip at the bottom; the fill is inset by one more
// pixel, which leaves a dark rim all round.
void drawWell(cairo_t* cr, const Box& box, double margin, double radius, Colour fill)
{
    const double x = box.x - margin;
    const double y = box.y - margin;
    const double width = box.width + 2 * margin;
    const double height = box.height + 2 * margin;

    // Light catches the lower lip, the upper edge falls into shadow.
    roundedRectangle(cr, x - 0.5, y - 0.5, width + 1, height + 2, radius + 0.5);
    setColour(cr, rgb(0xffffff, 0.06));
    cairo_fill(cr);
    roundedRectangle(cr, x - 0.5, y - 0.5, width + 1, height + 1, radius + 0.5);
    setColour(cr, rgb(0x000000, 0.75));
    cairo_fill(cr);
    roundedRectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1, radius);
    setColour(cr, fill);
    cairo_fill(cr);
    // Inner shadow under the top edge.
    cairo_save(cr);
    roundedRectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1, radius);
    cairo_clip(cr);
    // The paint covers the whole clip, but below y + 5 the gradient stays fully transparent, so
    // just the top darkens.
    setVerticalGradient(cr, y, y + 5, rgb(0x000000, 0.45), rgb(0x000000, 0.0));
    cairo_paint(cr);
    cairo_restore(cr);
    // Whatever draws inside `box` itself starts from the plain fill.
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    setColour(cr, fill);
    cairo_fill(cr);
}

void drawPanel(cairo_t* cr, const Box& box, std::string_view heading)
{
    const double radius = 7;
    // Soft drop shadow.
    for (int spread = 4; spread >= 1; --spread)
    {
        // Four overlapping layers add up to about 31 % black (1 - 0.91^4) where they coincide. The
        // offset of 3 moves them down: at spread 4 the shadow reaches 5 pixels below the panel but
        // 1 above it.
        roundedRectangle(cr, box.x - spread + 1, box.y - spread + 3, box.width + 2 * spread - 2,
                         box.height + 2 * spread - 2, radius + spread);
        setColour(cr, rgb(0x000000, 0.09));
        cairo_fill(cr);
    }
    roundedRectangle(cr, box.x, box.y, box.width, box.height, radius);
    setColour(cr, palette::panelEdge);
    cairo_fill(cr);
    roundedRectangle(cr, box.x + 1, box.y + 1, box.width - 2, box.height - 2, radius - 1);
    setVerticalGradient(cr, box.y, box.y + box.height, palette::panelTop, palette::panelBottom);
    cairo_fill(cr);
    // A one-pixel light edge along the top gives the panel its lift.
    cairo_save(cr);
    roundedRectangle(cr, box.x + 1, box.y + 1, box.width - 2, box.height - 2, radius - 1);
    cairo_clip(cr);
    // The extra height pushes the outline's bottom edge outside the clip, so no light line appears
    // there; the gradient fades the sides out by 30 pixels down.
    roundedRectangle(cr, box.x + 1.5, box.y + 1.5, box.width - 3, box.height + 6, radius - 1.5);
    cairo_set_line_width(cr, 1);
    setVerticalGradient(cr, box.y, box.y + 30, palette::panelHighlight, rgb(0xffffff, 0.0));
    cairo_stroke(cr);
    cairo_restore(cr);

    const Font headingFont{"DejaVu Sans", true, 10, 2.2};
    drawText(cr, headingFont, heading, box.centreX(), box.y + 21, Align::centre, palette::heading);
    // The half pixel centres a one-pixel line on a single row of pixels; on a whole number it
    // would blur across two.
    const double ruleY = box.y + 30.5;
    cairo_move_to(cr, box.x + 14, ruleY);
    cairo_line_to(cr, box.x + box.width - 14, ruleY);
    cairo_set_line_width(cr, 1);
    setColour(cr, rgb(0x000000, 0.55));
    cairo_stroke(cr);
    cairo_move_to(cr, box.x + 14, ruleY + 1);
    cairo_line_to(cr, box.x + box.width - 14, ruleY + 1);
    setColour(cr, rgb(0xffffff, 0.05));
    cairo_stroke(cr);
}

// The axis runs from 0.6 to harmonics + 0.8. With 4 harmonics that is 0.6 to 4.8, a factor of 8,
// so 2.4 lies at log(4) / log(8) = 2/3. `multiple` must be positive, and values outside the range
// give results outside 0..1.
double notchAxisPosition(double multiple, int harmonics)
{
    const double lowest = 0.6;
    const double highest = harmonics + 0.8;
    return std::log(multiple / lowest) / std::log(highest / lowest);
}

// Adds an open curve to the path and leaves the stroke to the caller. `width` must be at least an
// eighth of a pixel, or `samples` is 0 and `t` becomes 0 / 0.
void traceNotchResponse(cairo_t* cr, double x, double y, double width, double height, int harmonics,
                        double widthScale)
{
    // The product's own bank on a logarithmic frequency axis, in units of the fundamental:
    // notches at 1, 2, 3 ... times it, as wide as the bank's bandwidth law makes them at 50 Hz.
    // The cut in decibels is drawn downwards, as an analyser shows it, down to a floor.
    const double floorDb = 30;
    const int samples = static_cast<int>(width * 8);
    for (int i = 0; i <= samples; ++i)
    {
        const double t = static_cast<double>(i) / samples;
        // The inverse of notchAxisPosition: from 0.6 times the fundamental to just above
        // the last harmonic.
        const double f = 0.6 * std::pow((harmonics + 0.8) / 0.6, t);
        double cutDb = 0;
        for (int k = 1; k <= harmonics; ++k)
        {
            // Half the bandwidth in hertz, divided by 50 to give multiples of the fundamental: 2
            // Hz would become 0.02.
            const double halfWidth =
                widthScale * HarmonicNotchBank::bandwidthOfHarmonic(k) / 2 / 50;
            // The lower limit avoids a division by zero when a sample falls exactly on a harmonic.
            // At one half-width from the centre the ratio is 1 and the cut 3 dB.
            const double ratio = halfWidth / std::max(std::abs(f - k), 1e-9);
            // Adding decibels multiplies the responses, as for notches in series.
            cutDb += 10 * std::log10(1 + ratio * ratio);
        }
        const double px = x + t * width;
        const double py = y + std::min(cutDb, floorDb) / floorDb * height;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
}

} // namespace artwork
