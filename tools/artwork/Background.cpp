/*
 * Paints the fixed part of the editor window: the header with its logo, then three panels with
 * knob scales, captions and wells for the controls. paintBackground fills the window first and
 * then calls one function per area, each painting over what is already there. Positions come from
 * the boxes in the layout and knob scales from the knob law, so a moved control takes its scale or
 * well with it. The functions share one cairo context, and colours, widths and line caps stay set
 * from one to the next.
 */
#include "tools/artwork/Background.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/artwork/Drawing.h"
#include "tools/artwork/KnobLaw.h"
#include "tools/artwork/Layout.h"

namespace artwork
{

namespace
{

const Font scaleFont{"DejaVu Sans Condensed", false, 9};
const Font captionFont{"DejaVu Sans", false, 8.5};

// One tick of a knob scale, its value given in the scale's own unit. A labelled tick is drawn
// longer and stronger, with its number beside it.
struct ScaleMark
{
    double value;
    bool labelled;
};

void paintHeader(cairo_t* cr)
{
    cairo_rectangle(cr, 0, 0, window.width, headerHeight);
    setVerticalGradient(cr, 0, headerHeight, palette::headerTop, palette::headerBottom);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    // The two lines meet at the header's lower edge: a dark one in its last row of pixels and a
    // faint light one in the row below, which gives the edge some relief.
    cairo_move_to(cr, 0, headerHeight - 0.5);
    cairo_line_to(cr, window.width, headerHeight - 0.5);
    setColour(cr, rgb(0x000000, 0.8));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, headerHeight + 0.5);
    cairo_line_to(cr, window.width, headerHeight + 0.5);
    setColour(cr, rgb(0xffffff, 0.04));
    cairo_stroke(cr);

    // Logo: the notch comb in a rounded badge, then the name.
    const double badgeX = aboutArea.x + 6;
    const double badgeY = aboutArea.y + 7;
    roundedRectangle(cr, badgeX, badgeY, 34, 28, 6);
    setVerticalGradient(cr, badgeY, badgeY + 28, rgb(0x2f3339), rgb(0x1a1c20));
    // Keeps the path, so the outline below can use the same rounded rectangle.
    cairo_fill_preserve(cr);
    setColour(cr, rgb(0x000000, 0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The curve is 26 by 13 inside a badge of 34 by 28, which leaves 4 on each side, 8 above and 7
    // below.
    traceNotchResponse(cr, badgeX + 4, badgeY + 8, 26, 13, 1, 2);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, palette::accent);
    cairo_stroke(cr);

    // The name starts 12 to the right of the badge, which is 34 wide.
    const double nameX = badgeX + 46;
    drawText(cr, {"DejaVu Sans", true, 21, 3.2}, "TARVELLO", nameX, aboutArea.y + 24, Align::left,
             palette::title);
    drawText(cr, {"DejaVu Sans", false, 8, 2.1}, "ADAPTIVE HUM REMOVER", nameX + 1,
             aboutArea.y + 36, Align::left, palette::muted);

    drawText(cr, {"DejaVu Sans", false, 10.5}, "Norvane International", resetButton.x - 18,
             resetButton.y + 16, Align::right, palette::muted);
    drawWell(cr, resetButton, 2, 5, palette::well);
}

// Draws the ticks around a knob, and the numbers of the labelled ones. A label equal to one of the
// two highlight values gets the accent colour; a value that no mark has switches a highlight off.
void paintScale(cairo_t* cr, const Box& knob, const KnobScale& scale, const ScaleMark* marks,
                int count, double highlightA, double highlightB)
{
    const double cx = knob.centreX();
    const double cy = knob.centreY();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i)
    {
        // The scale turns a value into a knob position and angleOf turns that into a direction, so
        // the ticks follow the knob law even where it is not linear.
        const double angle = angleOf(scale.position(marks[i].value));
        // Ticks end on the same circle and differ on the inside: labelled ones are 5 long, the
        // others 3.5.
        const double inner = marks[i].labelled ? 43.5 : 45.0;
        const double outer = 48.5;
        cairo_move_to(cr, cx + inner * std::cos(angle), cy + inner * std::sin(angle));
        cairo_line_to(cr, cx + outer * std::cos(angle), cy + outer * std::sin(angle));
        cairo_set_line_width(cr, marks[i].labelled ? 1.4 : 1.0);
        setColour(cr, marks[i].labelled ? palette::tickMajor : palette::tickMinor);
        cairo_stroke(cr);
        if (!marks[i].labelled)
            continue;

        char text[16];
        // The format drops needless decimals, so 50 prints as "50". Even the longest output of
        // this format fits into 16 bytes.
        std::snprintf(text, sizeof text, "%g", marks[i].value);
        // Exact comparison works here because the marks and highlights are whole numbers, which a
        // double holds exactly.
        const bool highlighted = marks[i].value == highlightA || marks[i].value == highlightB;
        // Labels sit on a circle, centred on the tick's direction; the text's own box is
        // pushed outwards more where it lies sideways.
        const double width = textWidth(cr, scaleFont, text);
        // A label 12 wide straight to the side is centred at 55.5 + 6 = 61.5, so its inner edge is
        // still 55.5 from the knob's centre. Straight above or below, the cosine is 0 and the
        // radius stays 55.5.
        const double radius = 55.5 + 0.5 * width * std::abs(std::cos(angle));
        const double lx = cx + radius * std::cos(angle);
        const double ly = cy + radius * std::sin(angle) + 3.3;
        drawText(cr, scaleFont, text, lx, ly, Align::centre,
                 highlighted ? palette::accent : palette::scaleText);
    }
}

void paintFrequencyScale(cairo_t* cr)
{
    // From 40 to 70 with both ends there are 31 values, and the index is the value less 40. Each
    // fifth value has a label, and 50 and 60 are highlighted. The array size, the loop and the
    // count passed on must change together.
    ScaleMark marks[31];
    for (int f = 40; f <= 70; ++f)
        marks[f - 40] = {static_cast<double>(f), f % 5 == 0};
    paintScale(cr, frequencyKnob, frequencyScale, marks, 31, 50, 60);
}

void paintGainScale(cairo_t* cr)
{
    // Steps of 2 from 0 to 74 give 74 / 2 + 1 = 38 marks. Labels stand at the tens up to 60 and at
    // the end value 74; 70 has a tick but no number. The highlights are -1, which matches no mark.
    ScaleMark marks[38];
    for (int g = 0; g <= 74; g += 2)
        marks[g / 2] = {static_cast<double>(g), (g % 10 == 0 && g <= 60) || g == 74};
    paintScale(cr, gainKnob, gainScale, marks, 38, -1, -1);
}

// A small picture of the harmonics that a setting treats: one bar per notch, 1x to Nx the
// fundamental, on the same frequency axis for all three rows.
void paintHarmonicsIcon(cairo_t* cr, double x, double y, int count)
{
    const double width = 44;
    const double height = 14;
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x, y + height + 0.5);
    cairo_line_to(cr, x + width, y + height + 0.5);
    setColour(cr, palette::tickMinor);
    cairo_stroke(cr);
    for (int k = 1; k <= maxHarmonicCount; ++k)
    {
        // The bars spread evenly from 1.5 inside the left end to 1.5 inside the right. The
        // division needs a maxHarmonicCount above 1.
        const double bx = x + 1.5 + (k - 1) * (width - 3) / (maxHarmonicCount - 1);
        // Bars shrink with the root of their number but keep a base of 35 percent: the first is 14
        // high, the fourth 14 * (0.35 + 0.325) = 9.45.
        const double bar = height * (0.35 + 0.65 / std::sqrt(static_cast<double>(k)));
        cairo_move_to(cr, std::round(bx) + 0.5, y + height);
        cairo_line_to(cr, std::round(bx) + 0.5, y + height - bar);
        // Harmonics beyond the count are drawn in grey, not left out, so the rows can be compared
        // bar by bar.
        setColour(cr, k <= count ? palette::accent : rgb(0x3a3f46));
        cairo_stroke(cr);
    }
}

void paintFundamental(cairo_t* cr)
{
    // The panel comes first, because the scale and the wells lie on top of it.
    drawPanel(cr, fundamentalPanel, "FUNDAMENTAL");
    paintFrequencyScale(cr);
    drawWell(cr, frequencyEdit, 2, 4, palette::well);
    drawWell(cr, preset50Button, 2, 5, palette::well);
    drawWell(cr, preset60Button, 2, 5, palette::well);
}

void paintHumCut(cairo_t* cr)
{
    drawPanel(cr, humCutPanel, "HUM CUT");
    paintGainScale(cr);
    drawWell(cr, gainEdit, 2, 4, palette::well);
    const double cx = humCutPanel.centreX();
    // The captions take their height from the preset buttons of the fundamental panel, which lines
    // them up with that row.
    const double baseline = preset50Button.y + 10;
    drawText(cr, captionFont, "0 dB leaves the signal as it is,", cx, baseline, Align::centre,
             palette::muted);
    drawText(cr, captionFont, "74 dB cuts the hum deepest", cx, baseline + 12, Align::centre,
             palette::muted);
}

void paintHarmonics(cairo_t* cr)
{
    drawPanel(cr, harmonicsPanel, "HARMONICS");
    // Buttons and counts are matched by index, so the two arrays must keep the same order and hold
    // at least three entries.
    for (int i = 0; i < 3; ++i)
    {
        const Box& button = harmonicsButtons[i];
        drawWell(cr, button, 2, 5, palette::well);
        paintHarmonicsIcon(cr, button.x + button.width + 10, button.y + 3, harmonicsCounts[i]);
    }
    const double cx = harmonicsPanel.centreX();
    const double baseline = preset50Button.y + 10;
    // The two escaped bytes are the multiplication sign in UTF-8. A space or the end of the
    // literal follows each, so the hex escape takes in no further character.
    drawText(cr, captionFont, "notches at 1\xc3\x97 to N\xc3\x97", cx, baseline, Align::centre,
             palette::muted);
    drawText(cr, captionFont, "the fundamental", cx, baseline + 12, Align::centre, palette::muted);
}

} // namespace

void paintBackground(const Canvas& canvas)
{
    cairo_t* cr = canvas.context();
    // Covers the whole canvas, so it has to come before the header and the panels.
    cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
    setVerticalGradient(cr, 0, canvas.height(), palette::windowTop, palette::windowBottom);
    cairo_fill(cr);
    paintHeader(cr);
    paintFundamental(cr);
    paintHumCut(cr);
    paintHarmonics(cr);
}

} // namespace artwork
