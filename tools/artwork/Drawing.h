#pragma once
// Drawing pieces shared by the images: text with letter spacing, rounded shapes, recessed
// wells, section panels and the notch-response motif of the logo.

#include <cairo.h>
#include <string_view>

#include "tools/artwork/Layout.h"
#include "tools/artwork/Palette.h"

namespace artwork
{

struct Font
{
    const char* family;
    bool bold;
    double size;         // pixels
    double tracking = 0; // extra pixels between letters
};

enum class Align
{
    left,
    centre,
    right,
};

void setColour(cairo_t* cr, Colour colour);
void setVerticalGradient(cairo_t* cr, double top, double bottom, Colour from, Colour to);
void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double r);

double textWidth(cairo_t* cr, const Font& font, std::string_view text);
void drawText(cairo_t* cr, const Font& font, std::string_view text, double x, double baseline,
              Align align, Colour colour);

// A recessed field around `box` (drawn `margin` pixels larger), filled with `fill`.
void drawWell(cairo_t* cr, const Box& box, double margin, double radius, Colour fill);

// A raised section panel with its heading centred at the top and a rule under it.
void drawPanel(cairo_t* cr, const Box& box, std::string_view heading);

// The frequency response of a notch bank treating `harmonics` harmonics, on a logarithmic
// axis across `width`, 0 dB at `y` and the deepest cut `height` below; `widthScale`
// exaggerates the notches' widths for small sizes.
void traceNotchResponse(cairo_t* cr, double x, double y, double width, double height, int harmonics,
                        double widthScale);

// Where a multiple of the fundamental lies across that response, 0..1.
double notchAxisPosition(double multiple, int harmonics);

} // namespace artwork
