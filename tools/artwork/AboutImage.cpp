/*
 * Paints the about screen onto a canvas from back to front: background and glow, then the grid and
 * the notch curve, then the texts. The horizontal layout follows the canvas width, while the
 * vertical positions are fixed numbers. Each step leaves its colour and line width in the shared
 * cairo context, so a step sets what it needs before it draws.
 */
#include "tools/artwork/AboutImage.h"

#include <cmath>

#include "dsp/HarmonicCount.h"
#include "tools/artwork/Drawing.h"

namespace artwork
{

void paintAbout(const Canvas& canvas)
{
    cairo_t* cr = canvas.context();
    const double width = canvas.width();
    const double height = canvas.height();
    const double cx = width / 2;

    cairo_rectangle(cr, 0, 0, width, height);
    setVerticalGradient(cr, 0, height, rgb(0x202328), rgb(0x0e0f11));
    cairo_fill(cr);
    // A faint glow behind the name.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, 96, 10, cx, 96, 300);
    // Both stops use the accent colour and differ in opacity alone, so the glow fades out without
    // a change of tint. Beyond the radius of 300 cairo repeats the last stop, which is
    // transparent, so painting the whole surface leaves no edge.
    cairo_pattern_add_color_stop_rgba(glow, 0, palette::accent.r, palette::accent.g,
                                      palette::accent.b, 0.10);
    cairo_pattern_add_color_stop_rgba(glow, 1, palette::accent.r, palette::accent.g,
                                      palette::accent.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this releases just the one held here.
    cairo_pattern_destroy(glow);

    // The notch comb across the middle, as the filters shape it.
    const double combTop = 150;
    const double combHeight = 40;
    const double combLeft = 40;
    // Leaves a margin of 40 on both sides.
    const double combWidth = width - 80;
    // Analyser grid behind the curve: 0 dB, and the octaves of the fundamental.
    cairo_set_line_width(cr, 1);
    setColour(cr, rgb(0xffffff, 0.05));
    // A line of width 1 centred on a half coordinate fills one row of pixels; at 150 instead of
    // 150.5 it would be spread over two.
    cairo_move_to(cr, combLeft, combTop + 0.5);
    cairo_line_to(cr, combLeft + combWidth, combTop + 0.5);
    cairo_move_to(cr, combLeft, combTop + combHeight + 0.5);
    cairo_line_to(cr, combLeft + combWidth, combTop + combHeight + 0.5);
    // Doubling gives the octaves: with a maximum of 16, lines stand at 1, 2, 4, 8 and 16 times the
    // fundamental.
    for (double octave = 1; octave <= maxHarmonicCount; octave *= 2)
    {
        const double gx =
            std::round(combLeft + combWidth * notchAxisPosition(octave, maxHarmonicCount)) + 0.5;
        cairo_move_to(cr, gx, combTop - 6);
        cairo_line_to(cr, gx, combTop + combHeight + 6);
    }
    cairo_stroke(cr);
    traceNotchResponse(cr, combLeft, combTop, combWidth, combHeight, maxHarmonicCount, 1);
    // Closes the traced curve along the bottom of the comb, so that it bounds an area to fill.
    cairo_line_to(cr, combLeft + combWidth, combTop + combHeight);
    cairo_line_to(cr, combLeft, combTop + combHeight);
    cairo_close_path(cr);
    setVerticalGradient(cr, combTop, combTop + combHeight,
                        {palette::accent.r, palette::accent.g, palette::accent.b, 0.07},
                        {palette::accent.r, palette::accent.g, palette::accent.b, 0.0});
    cairo_fill(cr);
    // The fill used up the path, and that path also had the closing edges. The curve is traced
    // again so that the stroke follows the curve alone.
    traceNotchResponse(cr, combLeft, combTop, combWidth, combHeight, maxHarmonicCount, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, {palette::accent.r, palette::accent.g, palette::accent.b, 0.55});
    cairo_stroke(cr);

    // The centre is moved right by half of the font's fourth value, 8 / 2 = 4; the line below
    // moves by 1.5 for 3.2.
    drawText(cr, {"DejaVu Sans", true, 40, 8}, "TARVELLO", cx + 4, 90, Align::centre,
             palette::title);
    drawText(cr, {"DejaVu Sans", false, 10, 3.2}, "ADAPTIVE HUM REMOVER", cx + 1.5, 114,
             Align::centre, palette::accent);
    drawText(cr, {"DejaVu Sans", false, 11}, "Version 1.0", cx, 134, Align::centre,
             palette::heading);

    const Font body{"DejaVu Sans", false, 11};
    // The numbers are fixed text. The comb above follows maxHarmonicCount, so a change to that
    // constant needs a change here too.
    drawText(cr, body, "Removes mains hum at 50 or 60 Hz and up to 16 of its harmonics", cx, 220,
             Align::centre, palette::heading);
    drawText(cr, body, "with adaptive notch filters that open for loud program material.", cx, 236,
             Align::centre, palette::heading);

    // The rule is 240 wide, and the half coordinate keeps it to one row of pixels.
    cairo_move_to(cr, cx - 120, 258.5);
    cairo_line_to(cr, cx + 120, 258.5);
    cairo_set_line_width(cr, 1);
    setColour(cr, rgb(0xffffff, 0.08));
    cairo_stroke(cr);

    drawText(cr, {"DejaVu Sans", true, 11}, "Norvane International", cx, 280, Align::centre,
             palette::title);
    drawText(cr, {"DejaVu Sans", false, 8.5, 1.6}, "CLICK TO CLOSE", cx, 304, Align::centre,
             palette::muted);
}

} // namespace artwork
