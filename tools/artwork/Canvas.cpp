#include "tools/artwork/Canvas.h"

#include <stdexcept>

namespace artwork
{

Canvas::Canvas(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr(cairo_create(image)),
      imageWidth(width), imageHeight(height)
{
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr);
        cairo_surface_destroy(image);
        throw std::runtime_error("cannot create a drawing surface");
    }
    // Small text stays crisp with light hinting; grey anti-aliasing, because the images are
    // shown on screens of any sub-pixel order.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

Canvas::~Canvas()
{
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

} // namespace artwork
