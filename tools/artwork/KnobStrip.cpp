/*
 * Renders a knob once per position and stacks the pictures downwards in one image. Each frame gets
 * its own cell, which is filled with the background behind the knob and then overlaid with ring,
 * body and pointer, in that order. The position goes from 0 in the first frame to 1 in the last,
 * and angleOf turns it into the angle that the lit arc and the pointer share. The body does not
 * depend on the position.
 */
#include "tools/artwork/KnobStrip.h"

#include <cmath>
#include <numbers>

#include "tools/artwork/Drawing.h"
#include "tools/artwork/KnobLaw.h"

namespace artwork
{

namespace
{

// Radii in pixels from the knob's centre. The glow reaches furthest, to 37.5 + (3.5 + 4) / 2 =
// 41.25; a picture with less than that on each side of its centre would cut it off.
constexpr double bodyRadius = 28;
constexpr double ringRadius = 37.5;
constexpr double ringWidth = 3.5;

// Draws the unlit track over the full travel, then the lit part from the minimum to `position`.
void paintRing(cairo_t* cr, double cx, double cy, double position)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, ringWidth);
    cairo_arc(cr, cx, cy, ringRadius, angleOf(0), angleOf(1));
    setColour(cr, rgb(0x08090a));
    cairo_stroke(cr);
    // With round caps, an arc of no length could still leave a lit dot at the minimum.
    if (position <= 0)
        return;
    // A soft glow under the lit part of the ring, then the ring itself.
    cairo_arc(cr, cx, cy, ringRadius, angleOf(0), angleOf(position));
    cairo_set_line_width(cr, ringWidth + 4);
    setColour(cr, {palette::accent.r, palette::accent.g, palette::accent.b, 0.12});
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, ringRadius, angleOf(0), angleOf(position));
    cairo_set_line_width(cr, ringWidth);
    // The gradient spans the whole ring rather than the lit arc, so a given point on the ring has
    // the same colour in each frame where it is lit.
    cairo_pattern_t* glow = cairo_pattern_create_linear(cx, cy - ringRadius, cx, cy + ringRadius);
    cairo_pattern_add_color_stop_rgb(glow, 0, 1.0, 0.76, 0.42);
    cairo_pattern_add_color_stop_rgb(glow, 1, palette::accent.r, palette::accent.g * 0.9,
                                     palette::accent.b * 0.8);
    cairo_set_source(cr, glow);
    cairo_pattern_destroy(glow);
    cairo_stroke(cr);
}

// Works from the shadow up to the cap and adds the dark outlines last, so that they cover the
// seams between the layers.
void paintBody(cairo_t* cr, double cx, double cy)
{
    // Drop shadow, falling a little downwards from a light above.
    cairo_pattern_t* shadow =
        cairo_pattern_create_radial(cx, cy + 3, bodyRadius - 3, cx, cy + 3, bodyRadius + 6);
    // Full strength up to radius 25, gone at 34. With the centre 3 pixels lower, the shadow shows
    // 9 pixels below the body but 3 above it.
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.65);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0.0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, cx, cy + 3, bodyRadius + 6, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    // Outer skirt: light on top, dark below.
    cairo_arc(cr, cx, cy, bodyRadius, 0, 2 * std::numbers::pi);
    setVerticalGradient(cr, cy - bodyRadius, cy + bodyRadius, rgb(0x60666f), rgb(0x16181b));
    cairo_fill(cr);
    // Bevel: a fine bright edge where the skirt faces the light.
    cairo_arc(cr, cx, cy, bodyRadius - 1.2, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr, 1);
    // Ends at the centre line, so the lower half of the bevel stays transparent.
    setVerticalGradient(cr, cy - bodyRadius, cy, rgb(0xffffff, 0.28), rgb(0xffffff, 0.0));
    cairo_stroke(cr);

    // The cap, slightly dished: its shading runs the other way round.
    const double cap = bodyRadius - 3.5;
    cairo_arc(cr, cx, cy, cap, 0, 2 * std::numbers::pi);
    setVerticalGradient(cr, cy - cap, cy + cap, rgb(0x2a2e33), rgb(0x3b4047));
    cairo_fill(cr);
    // The small inner circle lies up and to the left of the centre, which puts the highlight off
    // centre.
    cairo_pattern_t* sheen = cairo_pattern_create_radial(cx - 7, cy - 9, 1, cx - 4, cy - 6, cap);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.10);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    cairo_arc(cr, cx, cy, cap, 0, 2 * std::numbers::pi);
    cairo_fill(cr);

    cairo_set_line_width(cr, 1);
    cairo_arc(cr, cx, cy, cap, 0, 2 * std::numbers::pi);
    setColour(cr, rgb(0x000000, 0.35));
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, bodyRadius - 0.5, 0, 2 * std::numbers::pi);
    setColour(cr, rgb(0x000000, 0.8));
    cairo_stroke(cr);
}

void paintPointer(cairo_t* cr, double cx, double cy, double position)
{
    const double angle = angleOf(position);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double inner = bodyRadius * 0.36;
    const double outer = bodyRadius - 5.5;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx + inner * c, cy + 1 + inner * s);
    cairo_line_to(cr, cx + outer * c, cy + 1 + outer * s);
    cairo_set_line_width(cr, 5);
    setColour(cr, rgb(0x000000, 0.35));
    cairo_stroke(cr);
    cairo_move_to(cr, cx + inner * c, cy + inner * s);
    cairo_line_to(cr, cx + outer * c, cy + outer * s);
    cairo_set_line_width(cr, 3);
    setColour(cr, palette::pointer);
    cairo_stroke(cr);
}

} // namespace

void paintKnobStrip(const Canvas& strip, const Canvas& background, const Box& knob, int frames)
{
    cairo_t* cr = strip.context();
    const double cx = knob.width / 2.0;
    const double cy = knob.height / 2.0;
    for (int frame = 0; frame < frames; ++frame)
    {
        // Frame 50 of 101 gives 0.5. At least two frames are needed, because a single one would
        // divide 0 by 0.
        const double position = static_cast<double>(frame) / (frames - 1);
        // Undone after each frame; otherwise the shifts would add up and the clips would intersect
        // to nothing.
        cairo_save(cr);
        cairo_translate(cr, 0, frame * knob.height);
        cairo_rectangle(cr, 0, 0, knob.width, knob.height);
        cairo_clip(cr);
        // The negative offset brings the background pixel at the knob's corner to the corner of
        // this cell.
        cairo_set_source_surface(cr, background.surface(), -knob.x, -knob.y);
        cairo_paint(cr);
        paintRing(cr, cx, cy, position);
        paintBody(cr, cx, cy);
        paintPointer(cr, cx, cy, position);
        cairo_restore(cr);
    }
}

} // namespace artwork
